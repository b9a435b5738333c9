#include <QCoreApplication>
#include <gtest/gtest.h>

// Tests run their event loops on the main thread's Qt application object.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
