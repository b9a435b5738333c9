// Received PDUs whose optional parameters cannot all be read: what was read
// is handled, the tail leaves one line in the connection log.

#include "workers/smpp/tests/SmppWorkerFixture.h"

#include <QSqlQuery>
#include <QtEndian>

#include <gtest/gtest.h>

using QOVASMPP34ThreadMGR::CService;

namespace {

class SmppTails : public SmppWorkerFixture
{
protected:
    // A PDU built by the peer with these octets added and its command_length set to match.
    QByteArray deliverWithTail(const QJsonObject &fields, const QByteArray &shortMessage, const QByteArray &tail,
                               int sequence, const QJsonObject &tlvs = {})
    {
        QByteArray pdu = peer.encode({{"command", "deliver_sm"}, {"fields", fields},
                                      {"short_message_hex", SmscPeer::hex(shortMessage)}, {"tlvs", tlvs},
                                      {"sequence_number", sequence}});
        EXPECT_GE(pdu.size(), 16);
        pdu += tail;
        qToBigEndian<quint32>(quint32(pdu.size()), pdu.data());
        return pdu;
    }

    int answerStatus(int sequence)
    {
        for (const QJsonObject &r : peer.pdus("deliver_sm_resp"))
            if (r.value("sequence_number").toInt() == sequence)
                return r.value("command_status").toInt();
        return -1;
    }

    bool answered(int sequence)
    {
        return waitUntil([&] { return answerStatus(sequence) >= 0; });
    }

    QStringList storedTexts()
    {
        QSqlQuery q = db->exec(QStringLiteral("SELECT MESSAGE_TEXT FROM SMS_MESSAGE_POOL_IN ORDER BY ID"));
        QStringList texts;
        while (q.next())
            texts << q.value(0).toString();
        return texts;
    }

    static QString tailLine(int account, const QString &sender, const QString &pdu)
    {
        return QStringLiteral("Unreadable tail of a received PDU, handled with what was read. Connection ID : %1")
                   .arg(account)
            + (sender.isEmpty() ? QString() : QStringLiteral(", Sender : ") + sender)
            + QStringLiteral(", Reason : optional parameters of ") + pdu;
    }
};

const QJsonObject kMo{{"source_addr", "4917000"}, {"destination_addr", "1234"}};

TEST_F(SmppTails, MessageWithAnUnreadableTailIsStoredOnceAndAnswered)
{
    const int acc = addAccount();
    auto worker = start(acc);
    struct Case { const char *name; QByteArray tail; QJsonObject tlvs; };
    const Case cases[] = {
        {"parameter cut short", QByteArray::fromHex("001E000541"), {}},
        {"stray octets", QByteArray::fromHex("0004"), {}},
        {"stray octet after a good parameter", QByteArray::fromHex("14"), {{"user_message_reference", 7}}},
        {"unknown parameter past the end", QByteArray::fromHex("140100094142"), {}},
    };
    QStringList expected;
    int sequence = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QStringLiteral("tail %1").arg(sequence);
        const QByteArray pdu = deliverWithTail(kMo, text.toLatin1(), c.tail, ++sequence, c.tlvs);
        ASSERT_TRUE(peer.sendRaw(pdu));
        ASSERT_TRUE(answered(sequence));
        EXPECT_EQ(answerStatus(sequence), 0);
        expected << text;
        EXPECT_EQ(storedTexts(), expected);
        // Written by the time the answer left, with the whole PDU.
        EXPECT_EQ(logLines(*worker, QStringLiteral(", PDU : ") + SmscPeer::hex(pdu)), 1);
    }
    EXPECT_EQ(logLines(*worker, tailLine(acc, QStringLiteral("4917000"), QStringLiteral("deliver_sm: "))), 4);
    EXPECT_EQ(logLines(*worker, QStringLiteral("Undecodable message received")), 0);
    EXPECT_TRUE(worker->sessionIsUp());
}

TEST_F(SmppTails, ReceiptWithAnUnreadableTailSettlesItsRow)
{
    const int acc = addAccount();
    const int row = queue(acc, {{"ACKREQD", 1}});
    auto worker = start(acc);
    ASSERT_TRUE(waitUntil([&] { return status(row) == 3; }));
    const QString id = db->scalar(QStringLiteral("SELECT SMSC_ID FROM SMS_MESSAGE_POOL WHERE ID = ?"), {row}).toString();
    ASSERT_FALSE(id.isEmpty());
    const QByteArray text = QStringLiteral("id:%1 sub:001 dlvrd:001 submit date:2612291200 done date:2612291201 "
                                           "stat:DELIVRD err:000 text:hello").arg(id).toLatin1();
    const QJsonObject fields{{"source_addr", "4915550001"}, {"destination_addr", "SRC"}, {"esm_class", 4}};
    // receipted_message_id announced longer than what follows
    const QByteArray pdu = deliverWithTail(fields, text, QByteArray::fromHex("001E0009414243"), 200);
    ASSERT_TRUE(peer.sendRaw(pdu));
    ASSERT_TRUE(answered(200));
    EXPECT_EQ(answerStatus(200), 0);
    ASSERT_TRUE(waitUntil([&] { return status(row) == 4; }));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SMS_USERMESSAGE WHERE MESSAGE_ID = ? AND MESSAGE_TEXT LIKE "
                                   "'type:NOTIFY_DELIVERED%'"), {row}),
              1);
    EXPECT_EQ(logLines(*worker, tailLine(acc, QStringLiteral("4915550001"), QStringLiteral("deliver_sm: "))), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL_IN")), 0);
}

TEST_F(SmppTails, MessageWhoseTextCannotBeHadIsStillRefused)
{
    const int acc = addAccount();
    auto worker = start(acc);
    // hello world with its last four octets cut off, command_length matching what is sent
    QByteArray cut = peer.encode({{"command", "deliver_sm"}, {"fields", kMo},
                                  {"short_message_hex", SmscPeer::hex("hello world")}, {"sequence_number", 300}});
    cut.chop(4);
    qToBigEndian<quint32>(quint32(cut.size()), cut.data());
    struct Case { const char *name; QByteArray pdu; int status; QString stored; };
    const Case cases[] = {
        {"cut inside short_message", cut, 0x65, {}},
        {"text to come from a payload cut short", deliverWithTail(kMo, {}, QByteArray::fromHex("042400204142"), 301),
         0x65, {}},
        {"payload read before the fault", deliverWithTail(kMo, {}, QByteArray::fromHex("0004"), 302,
                                                          {{"message_payload", SmscPeer::hex("from payload")}}),
         0, QStringLiteral("from payload")},
    };
    int refused = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int sequence = int(qFromBigEndian<quint32>(c.pdu.constData() + 12));
        ASSERT_TRUE(peer.sendRaw(c.pdu));
        ASSERT_TRUE(answered(sequence));
        EXPECT_EQ(answerStatus(sequence), c.status);
        const QString undecodable = QStringLiteral("Undecodable message received. Connection ID : %1, Sender : 4917000, "
                                                   "Reason : undecodable deliver_sm: ").arg(acc);
        if (c.status != 0)
            ++refused;
        EXPECT_EQ(logLines(*worker, undecodable), refused);
        EXPECT_EQ(logLines(*worker, QStringLiteral(", PDU : ") + SmscPeer::hex(c.pdu)), 1);
    }
    EXPECT_EQ(storedTexts(), QStringList{QStringLiteral("from payload")});
    EXPECT_TRUE(worker->sessionIsUp());
}

TEST_F(SmppTails, AcceptedBindWithAnUnreadableTailIsABind)
{
    struct Case { const char *name; const char *body; };
    const Case cases[] = {
        {"parameter cut short", "534D5343000210000234"},
        {"system_id without its closing octet", "534D5343"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(peer.set({{"bind_resp_body_hex", QString::fromLatin1(c.body)}}));
        const int acc = addAccount({{"NAME", QStringLiteral("SMSC %1").arg(c.name)}});
        const int row = queue(acc);
        const qsizetype from = peer.eventCount();
        auto worker = start(acc);
        EXPECT_EQ(accountState(acc), 1);
        EXPECT_TRUE(worker->sessionIsUp());
        auto resp = peer.waitForEvent([](const QJsonObject &e) {
            return e.value("event") == "sent" && e.value("command") == "bind_transceiver_resp";
        }, 5000, from);
        ASSERT_TRUE(resp);
        const QString raw = resp->value("raw_hex").toString().toUpper();
        EXPECT_TRUE(raw.endsWith(QLatin1String(c.body)));
        EXPECT_EQ(logLines(*worker, QStringLiteral(", PDU : ") + raw), 1);
        EXPECT_EQ(logLines(*worker, tailLine(acc, {}, QStringLiteral("bind_transceiver_resp: "))), 1);
        // The session works as bound.
        ASSERT_TRUE(waitUntil([&] { return status(row) == 3; }));
        EXPECT_EQ(worker->StopSMPP(), 1);
        EXPECT_EQ(accountState(acc), 0);
    }
}

} // namespace
