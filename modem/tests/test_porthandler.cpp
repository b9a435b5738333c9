#include "ModemTestFixture.h"

#include "modem/PortHandler.h"

#include <QThread>

#include <functional>

namespace {

class PortHandlerTest : public ModemTestFixture
{
protected:
    void SetUp() override
    {
        ModemTestFixture::SetUp();
        handler.LogName = logPath();
        handler.LogEnabled = true;
        handler.ReadDelay = 100; // single reads: a margin on a busy machine
    }
    PortHandler handler;
};

TEST_F(PortHandlerTest, OpenDialogueAndBytesOnTheLine)
{
    ASSERT_NE(handler.OpenPort(sim.portPath()), 0);
    EXPECT_TRUE(handler.isOpen());
    EXPECT_EQ(sim.commands(), (QList<QByteArray>{"AT+CMGF=0", "AT+CPMS?", "AT+CPMS=\"SM\""}));
    EXPECT_EQ(sim.chosenStorage(), QByteArray("\"SM\""));
    const QString log = logText();
    for (const char *line : {"Attempting to open port...", "\tPort handle created on ", "\tFlushing buffers...",
                             "\tBuffers flushed ", "\tPort state set on ", "\tPort timeouts set on ",
                             "\tDevice set to PDU mode on ",
                             "\tMessage memory settings obtained as \"SM\",3,30,\"SM\",3,30,\"SM\",3,30",
                             "\tMessage Read location to be set as \"SM\"",
                             "\tDevice message memory location set to \"SM\"", "Port opened successfully on "})
        EXPECT_TRUE(log.contains(QString::fromUtf8(line))) << line;
    EXPECT_FALSE(log.contains(QStringLiteral("PORT ERROR")));

    sim.clearRecords();
    EXPECT_NE(handler.WriteToPort(PortHandler::StringToByteArray(QStringLiteral("AT"), 13)), 0);
    EXPECT_NE(handler.WriteToPort(PortHandler::StringToByteArray(QStringLiteral("0011"), 26)), 0);
    QThread::msleep(100);
    EXPECT_EQ(sim.received(), QByteArray("AT\r0011\x1A"));
    EXPECT_EQ(handler.ClosePort(), std::optional<int32_t>(0));
}

TEST_F(PortHandlerTest, PortThatDoesNotExist)
{
    const QString missing = home.filePath(QStringLiteral("nodevice"));
    EXPECT_EQ(handler.OpenPort(missing), 0);
    EXPECT_FALSE(handler.isOpen());
    const QString log = logText();
    EXPECT_EQ(log.count(QStringLiteral("PORT ERROR")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("OpenPort failed (CreateFile) on ") + missing));
    EXPECT_TRUE(log.contains(QStringLiteral("FormatMessage     : ") + PortHandler::GetSystemMessage(ENOENT)));
    EXPECT_TRUE(log.contains(QStringLiteral("LastDLLError      : %1").arg(ENOENT)));
}

TEST_F(PortHandlerTest, FailedOpensCloseThePort)
{
    struct Case {
        const char *name;
        std::function<void(ModemSimulator &)> setUp;
        const char *failure;
    };
    const QList<Case> cases{
        {"no modem behind the port", [](ModemSimulator &s) { s.setSilent(true); },
         "\tOpenPort failed (ReadFromPort ATCMGF) on "},
        {"six storage fields", [](ModemSimulator &s) { s.setStorageReply(ModemSimulator::sixFieldStorage()); },
         "Error occured. Sub: OpenPort()"},
        {"storage refused", [](ModemSimulator &s) { s.setSilent(ModemSimulator::Kind::Storage, true); },
         "\tOpenPort failed (ReadFromPort ATCPMS?) on "},
    };
    for (const Case &c : cases) {
        ModemSimulator modem;
        ASSERT_TRUE(modem.start());
        c.setUp(modem);
        EXPECT_EQ(handler.OpenPort(modem.portPath()), 0) << c.name;
        EXPECT_FALSE(handler.isOpen()) << c.name;
        EXPECT_TRUE(logText().contains(QString::fromUtf8(c.failure))) << c.name;
        EXPECT_EQ(handler.ClosePort(), std::nullopt) << c.name;
    }
}

TEST_F(PortHandlerTest, ReadDelayDecidesWhetherASlowModemOpens)
{
    sim.setReplyDelay(300);
    handler.ReadDelay = 0; // 50 ms: the answers come too late
    EXPECT_EQ(handler.OpenPort(sim.portPath()), 0);
    handler.ReadDelay = 700;
    EXPECT_NE(handler.OpenPort(sim.portPath()), 0);
}

TEST_F(PortHandlerTest, ClosingTwiceAndNoPort)
{
    EXPECT_EQ(handler.WriteToPort(PortHandler::StringToByteArray(QStringLiteral("AT"), 13)), 0);
    EXPECT_EQ(handler.ReadFromPort(), QStringLiteral("ERROR"));
    EXPECT_TRUE(handler.lastReadFailed());
    QString log = logText();
    EXPECT_EQ(log.count(QStringLiteral("PORT ERROR")), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("WriteToPort failed (WritePort) on ")));
    EXPECT_TRUE(log.contains(QStringLiteral("ReadFromPort failed (ClearCommError) on ")));

    ASSERT_NE(handler.OpenPort(sim.portPath()), 0);
    EXPECT_EQ(handler.ReadFromPort(), QString()); // nothing waiting, no block
    EXPECT_EQ(handler.ClosePort(), std::optional<int32_t>(0));
    EXPECT_EQ(handler.ClosePort(), std::nullopt);
    log = logText();
    EXPECT_EQ(log.count(QStringLiteral("Closing port ")), 2);
    EXPECT_EQ(log.count(QStringLiteral("Port closed ")), 2);
    EXPECT_EQ(log.count(QStringLiteral("PORT ERROR")), 2);
}

TEST_F(PortHandlerTest, LoggingOffWritesNothing)
{
    handler.LogEnabled = false;
    EXPECT_EQ(handler.OpenPort(home.filePath(QStringLiteral("nodevice"))), 0);
    EXPECT_NE(handler.OpenPort(sim.portPath()), 0);
    EXPECT_EQ(handler.ClosePort(), std::optional<int32_t>(0));
    EXPECT_EQ(handler.ReadFromPort(), QStringLiteral("ERROR"));
    EXPECT_FALSE(logExists());
}

} // namespace
