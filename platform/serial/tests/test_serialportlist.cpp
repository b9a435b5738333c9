#include "platform/serial/SerialPortList.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString Key = QString::fromLatin1(SerialPortList::RegistryKey);

class SerialPortListTest : public ::testing::Test
{
protected:
    QString registryPath() const { return m_dir.filePath(QStringLiteral("registry.reg")); }
    QTemporaryDir m_dir;
};

TEST_F(SerialPortListTest, RegistryValuesComeFirstInFileOrderAndCutAtNul)
{
    RegistryFile file(registryPath());
    ASSERT_TRUE(file.setValue(Key, QStringLiteral("\\Device\\Modem1"), RegistryValue::fromString(QStringLiteral("/dev/pts/90"))));
    ASSERT_TRUE(file.setValue(Key, QStringLiteral("\\Device\\Serial0"), RegistryValue::fromString(QStringLiteral("ttyS0"))));
    ASSERT_TRUE(file.setValue(Key, QStringLiteral("\\Device\\Modem2"),
                              RegistryValue::fromString(QStringLiteral("ttyUSB7") + QChar(u'\0') + QStringLiteral("junk"))));

    const QList<SerialPortEntry> named = SerialPortList::registryPorts(registryPath());
    const QList<SerialPortEntry> expected{{QStringLiteral("\\Device\\Modem1"), QStringLiteral("/dev/pts/90")},
                                          {QStringLiteral("\\Device\\Serial0"), QStringLiteral("ttyS0")},
                                          {QStringLiteral("\\Device\\Modem2"), QStringLiteral("ttyUSB7")}};
    EXPECT_EQ(named, expected);

    // The system's ports follow, none of them a second time.
    const QList<SerialPortEntry> all = SerialPortList::ports(registryPath());
    ASSERT_GE(all.size(), expected.size());
    EXPECT_EQ(all.mid(0, expected.size()), expected);
    for (qsizetype i = expected.size(); i < all.size(); ++i)
        EXPECT_NE(all.at(i).portName, QStringLiteral("ttyUSB7"));
}

TEST_F(SerialPortListTest, MissingFileOrKeyGivesNoNamedPorts)
{
    EXPECT_TRUE(SerialPortList::registryPorts(registryPath()).isEmpty());
    RegistryFile file(registryPath());
    ASSERT_TRUE(file.setValue(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Other"), QStringLiteral("x"),
                              RegistryValue::fromString(QStringLiteral("y"))));
    EXPECT_TRUE(SerialPortList::registryPorts(registryPath()).isEmpty());
}

TEST(SerialPortSearchTest, SkipsBlankNamesBuiltInNamesAndUarts)
{
    struct Case {
        const char *device;
        const char *port;
        bool candidate;
    };
    const Case cases[] = {
        {"\\Device\\Modem1", "/dev/pts/4", true},
        {"/dev/ttyUSB0", "ttyUSB0", true},
        {"", "/dev/pts/4", false},
        {"   ", "/dev/pts/4", false},
        {"\\Device\\Serial0", "/dev/pts/4", false},
        {"\\Device\\serial0", "/dev/pts/4", true}, // exact case only
        {"/dev/ttyS0", "ttyS0", false},
        {"\\Device\\Modem3", "/dev/ttyS12", false},
        {"\\Device\\Modem4", "ttyStuff", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SerialPortList::isSearchCandidate({QString::fromUtf8(c.device), QString::fromUtf8(c.port)}),
                  c.candidate)
            << c.device << " " << c.port;
}

} // namespace
