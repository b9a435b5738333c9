// Demo.Properties found through propertiesProgId in the Demo library, on the
// offscreen platform.
#include "agents/include/AgentPlugin.h"
#include "agents/recvworker/AgentPluginLoader.h"
#include "testing/plugins/AgentTestEnvironment.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(DemoProperties, OpensModelessFromTheLibraryOfThePlugin)
{
    EXPECT_EQ(propertiesProgId(QStringLiteral("Demo.CDemo")), QStringLiteral("Demo.Properties"));
    EXPECT_EQ(propertiesProgId(QStringLiteral("Demo")), QStringLiteral("Properties"));
    EXPECT_EQ(propertiesProgId(QStringLiteral("A.B.C")), QStringLiteral("A.Properties"));

    AgentTestEnvironment env;
    ASSERT_TRUE(env.installPlugin(QStringLiteral(QOVA_DEMO_FILE)));
    QString error;
    std::unique_ptr<QObject> object = AgentPluginLoader().createProperties(QStringLiteral("Demo.CDemo"), &error);
    ASSERT_TRUE(object) << error.toStdString();
    auto *properties = qobject_cast<IAgentProperties *>(object.get());
    ASSERT_TRUE(properties);
    EXPECT_FALSE(properties->Show(QStringLiteral("MYSQL"), QStringLiteral("PWD=x")).isValid());

    QPointer<QWidget> window;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("frmProperties") && w->isVisible())
            window = w;
    }
    ASSERT_TRUE(window); // Show returned with the window open
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Demo Properties"));
    EXPECT_EQ(window->size(), QSize(345, 169));
    auto *frame = window->findChild<QGroupBox *>();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->title(), QStringLiteral(" Properties for Demo Agent Service"));
    EXPECT_EQ(frame->geometry(), QRect(10, 11, 324, 112));
    auto *label = window->findChild<QLabel *>();
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->wordWrap());
    EXPECT_TRUE(label->text().startsWith(QStringLiteral("This is the properties screen for the Demo Agent.")));
    auto *close = window->findChild<QPushButton *>();
    ASSERT_TRUE(close);
    EXPECT_EQ(close->text(), QStringLiteral("Close"));
    EXPECT_EQ(close->geometry(), QRect(253, 134, 81, 26));
    QTest::mouseClick(close, Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window); // closed and deleted

    // A plug-in ProgID without "." never reaches another library's class.
    ASSERT_TRUE(env.registerEntry(QStringLiteral("Nodot"), QStringLiteral("libDemo.so")));
    EXPECT_FALSE(AgentPluginLoader().createProperties(QStringLiteral("Nodot"), &error));
}

} // namespace
