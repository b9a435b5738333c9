#include "testing/modem/ModemSimulator.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Reads until the reply holds the marker or a generous limit passes.
QByteArray readUntil(QSerialPort &port, const QByteArray &marker, int limitMs = 3000)
{
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (!got.contains(marker) && clock.elapsed() < limitMs) {
        if (port.waitForReadyRead(20))
            got += port.readAll();
    }
    return got;
}

class ModemSimTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.start()) << sim.errorString().toStdString();
        open();
    }
    void open()
    {
        port.setPortName(sim.portPath());
        ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();
    }
    void send(const QByteArray &bytes)
    {
        port.write(bytes);
        ASSERT_TRUE(port.waitForBytesWritten(1000));
    }
    ModemSimulator sim;
    QSerialPort port;
};

TEST_F(ModemSimTest, AnswersTheDialogueAndRecordsIt)
{
    sim.setEcho(false);
    struct Case {
        QByteArray command;
        QByteArray reply;
    };
    const QList<Case> cases{
        {"AT", "\r\nOK\r\n"},
        {"AT+CMGF=0", "\r\nOK\r\n"},
        {"AT+CPMS?", "\r\n+CPMS: \"SM\",3,30,\"SM\",3,30,\"SM\",3,30\r\n\r\nOK\r\n"},
        {"AT+CPMS=\"SM\"", "\r\n+CPMS: 3,30,3,30,3,30\r\n\r\nOK\r\n"},
        {"AT+CGSN", "\r\n356938035643809\r\n\r\nOK\r\n"},
        {"AT+CMGL=4", "\r\n\r\nOK\r\n"},
        {"AT+CMGD=3", "\r\nERROR\r\n"},
        {"ATX9", "\r\nERROR\r\n"},
    };
    for (const Case &c : cases) {
        send(c.command + '\r');
        EXPECT_EQ(readUntil(port, c.reply), c.reply)
            << c.command.constData();
    }
    QList<QByteArray> expected;
    for (const Case &c : cases)
        expected.append(c.command);
    EXPECT_EQ(sim.commands(), expected);
    EXPECT_EQ(sim.chosenStorage(), QByteArray("\"SM\""));
    EXPECT_EQ(sim.deletes(), QList<int>{3});
}

TEST_F(ModemSimTest, SubmitChecksTheAnnouncedLengthAndTheHex)
{
    sim.setEcho(false);
    const QByteArray pdu = "0011000B915155214365F70000AA05E8329BFD06"; // 19 octets after the SMSC octet
    struct Case {
        QByteArray announced;
        QByteArray pdu;
        QByteArray expected;
    };
    const QList<Case> cases{
        {"19", pdu, "OK\r\n"},
        {"20", pdu, "+CMS ERROR: 304\r\n"},
        {"19", "0011000B915155214365F70000AA05E8329BFD0G", "+CMS ERROR: 304\r\n"},
    };
    for (const Case &c : cases) {
        send("AT+CMGS=" + c.announced + '\r');
        EXPECT_EQ(readUntil(port, "> "), QByteArray("\r\n> "));
        send(c.pdu + '\x1A');
        EXPECT_TRUE(readUntil(port, c.expected).endsWith(c.expected)) << c.announced.constData();
    }
    ASSERT_EQ(sim.submissions().size(), 3);
    EXPECT_EQ(sim.submissions().front().announcedLength, 19);
    EXPECT_EQ(sim.submissions().front().pdu, pdu);
    EXPECT_EQ(ModemSimulator::submitDestination(pdu), QStringLiteral("15551234567"));
    // The CR, the Ctrl-Z and every other byte crossed the pty unchanged.
    EXPECT_TRUE(sim.received().contains(pdu + '\x1A'));
}

TEST_F(ModemSimTest, ListsDeletesAndSurvivesReopen)
{
    sim.setEcho(false);
    sim.setMessages({{1, 0, "00AB", -1}, {2, 3, "00CD", 7}});
    send("AT+CMGL=4\r");
    EXPECT_EQ(readUntil(port, "OK\r\n"),
              QByteArray("\r\n+CMGL: 1,0,,1\r\n00AB\r\n+CMGL: 2,3,,7\r\n00CD\r\n\r\nOK\r\n"));
    port.close();
    open();
    send("AT+CMGD=1\r");
    EXPECT_EQ(readUntil(port, "OK\r\n"), QByteArray("\r\nOK\r\n"));
    EXPECT_EQ(sim.messages().size(), 1);
    EXPECT_EQ(sim.messages().front().index, 2);
}

TEST_F(ModemSimTest, KnobsEchoPiecesStaleOkAndSilence)
{
    sim.setReplyPieces(2, 5);
    send("AT+CGMM\r");
    EXPECT_EQ(readUntil(port, "OK\r\n"), QByteArray("AT+CGMM\r\r\nSIMCOM_SIM800\r\n\r\nOK\r\n"));

    sim.setEcho(false);
    sim.setReplyPieces(0, 0);
    sim.setStaleOk(ModemSimulator::Kind::Identity, 100);
    send("AT+CGMI\r");
    const QByteArray first = readUntil(port, "OK\r\n");
    EXPECT_EQ(first, QByteArray("\r\nSIMCOM_Ltd\r\n\r\nOK\r\n"));
    EXPECT_EQ(readUntil(port, "OK\r\n"), QByteArray("\r\nOK\r\n"));

    sim.setSilent(true);
    send("AT\r");
    EXPECT_TRUE(readUntil(port, "OK", 300).isEmpty());
}

TEST(ModemSimSeveral, RunAtOnceOnTheirOwnPtys)
{
    ModemSimulator a, b, c;
    ASSERT_TRUE(a.start());
    ASSERT_TRUE(b.start());
    ASSERT_TRUE(c.start());
    EXPECT_NE(a.portPath(), b.portPath());
    EXPECT_NE(b.portPath(), c.portPath());
    EXPECT_TRUE(a.portPath().startsWith(QStringLiteral("/dev/pts/")));
}

} // namespace
