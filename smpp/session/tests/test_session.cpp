#include "common/CMessage.h"
#include "common/CallerIdentity.h"
#include "platform/com/ComRegistry.h"
#include "platform/sink/MessageSink.h"
#include "platform/sink/TestMessageSink.h"
#include "smpp/pdu/CHelper.h"
#include "smpp/session/CSession.h"
#include "testing/MissingPart.h"
#include "testing/smsc/SmscPeer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QtEndian>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

struct Event {
    QString name;
    bool success = false;
    int code = 0;
    QString text;
    CMessage message; // as it was when raised
};

QString field(const QJsonObject &pdu, const char *name)
{
    const QJsonValue v = pdu.value(QLatin1String("fields")).toObject().value(QLatin1String(name));
    return v.isDouble() ? QString::number(v.toInt()) : v.toString();
}

int status(const QJsonObject &pdu) { return pdu.value(QLatin1String("command_status")).toInt(); }
int sequence(const QJsonObject &pdu) { return pdu.value(QLatin1String("sequence_number")).toInt(); }

class SessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!SmscPeer::available())
            QOVA_MISSING_PART(SmscPeer::unavailableReason().toStdString());
        ASSERT_TRUE(dir.isValid());
        qputenv("QOVA_HOME", dir.path().toUtf8());
        sink = std::make_shared<TestMessageSink>();
        MessageSink::setInstance(sink);
        session = std::make_unique<CSession>();
        session->setCallerID(callerIdentity());
        session->setLogFileName(dir.filePath(QStringLiteral("session.log")));
        session->setConnectionTimeout(2);
        hook(*session);
    }
    void TearDown() override
    {
        session.reset();
        MessageSink::setInstance(nullptr);
        CSession::setReceiptWaitMs(CSession::DefaultReceiptWaitMs);
        qunsetenv("QOVA_HOME");
    }

    void hook(CSession &s)
    {
        QObject::connect(&s, &CSession::OnSessionEstablished, [this](bool ok, ESME code, const QString &text) {
            events.push_back({QStringLiteral("established"), ok, int(code), text, {}});
        });
        QObject::connect(&s, &CSession::OnSessionClosed, [this] { events.push_back({QStringLiteral("closed"), false, 0, {}, {}}); });
        QObject::connect(&s, &CSession::OnSessionError, [this](ESME code, const QString &text) {
            events.push_back({QStringLiteral("error"), false, int(code), text, {}});
        });
        QObject::connect(&s, &CSession::OnMessageStateChanged, [this](const CMessagePtr &m) {
            events.push_back({QStringLiteral("state"), false, int(m->State), {}, *m});
        });
        QObject::connect(&s, &CSession::OnMessageReceived, [this](const CMessagePtr &m, bool &stored) {
            events.push_back({QStringLiteral("received"), false, 0, {}, *m});
            stored = storeSucceeds;
        });
    }

    bool startPeer(const SmscPeer::Options &options = {})
    {
        peer = std::make_unique<SmscPeer>(options);
        if (!peer->start())
            return false;
        return true;
    }

    void create(BindModes mode = BindModes::Tranceiver, const QString &password = QStringLiteral("pw"),
                NumericPlanIndicators npi = NumericPlanIndicators::npiUnknown, int port = -1)
    {
        session->CreateSession(QStringLiteral("127.0.0.1"), QString::number(port < 0 ? peer->port() : port),
                               QStringLiteral("esme"), password, QStringLiteral("TYPE"), mode,
                               InterfaceVersions::SMPP34, NumberTons::tonUNKNOWN, npi, QString(), true);
    }

    bool bound()
    {
        create();
        return session->SessionState() == SMSCSessionStates::SessionBOUND_TRX;
    }

    int16_t submit(const CPDUSubmitSM::MessageText &text, const QString &dest = QStringLiteral("4917000"),
                   RegisteredDelivery reg = RegisteredDelivery::AckRequired,
                   DataCodingTypes coding = DataCodingTypes::SMSCDefaultAlphabet, int32_t useTlv = 0,
                   int16_t ref = 0, int16_t total = 0, int16_t seq = 0)
    {
        return session->SendMessage(QStringLiteral("42"), QStringLiteral("u1"), 1, QStringLiteral("c"),
                                    QStringLiteral("a"), NumberTons::tonInternational,
                                    NumericPlanIndicators::npiISDN, QStringLiteral("4911"),
                                    NumberTons::tonInternational, NumericPlanIndicators::npiISDN, dest,
                                    Priority::Level0, QString(), reg, coding, 0, text, useTlv, ref, total, seq);
    }

    QStringList names() const
    {
        QStringList out;
        for (const Event &e : events)
            out << e.name;
        return out;
    }
    const Event *last(const QString &name) const
    {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->name == name)
                return &*it;
        return nullptr;
    }
    bool waitFor(const QString &name, int count = 1, int ms = 3000)
    {
        return QTest::qWaitFor([&] { return names().count(name) >= count; }, ms);
    }
    QString logText() const
    {
        QFile f(dir.filePath(QStringLiteral("session[01].log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir dir;
    std::shared_ptr<TestMessageSink> sink;
    std::unique_ptr<SmscPeer> peer;
    std::unique_ptr<CSession> session;
    std::vector<Event> events;
    bool storeSucceeds = true;
};

} // namespace

TEST_F(SessionTest, BindsInEachModeAndReadsTheResponse)
{
    ASSERT_TRUE(startPeer());
    const struct { BindModes mode; SMSCSessionStates state; const char *command; } cases[] = {
        {BindModes::Transmitter, SMSCSessionStates::SessionBOUND_TX, "bind_transmitter"},
        {BindModes::Receiver, SMSCSessionStates::SessionBOUND_RX, "bind_receiver"},
        {BindModes::Tranceiver, SMSCSessionStates::SessionBOUND_TRX, "bind_transceiver"},
    };
    for (const auto &c : cases) {
        events.clear();
        const qsizetype from = peer->eventCount();
        EXPECT_EQ(session->SMSCVersion(), -1);
        create(c.mode, QStringLiteral("pw"), NumericPlanIndicators::npiERMES);
        ASSERT_EQ(names(), QStringList{"established"}) << c.command;
        EXPECT_TRUE(events[0].success);
        EXPECT_EQ(events[0].code, 0);
        EXPECT_EQ(events[0].text, QStringLiteral("No Error"));
        EXPECT_EQ(session->SessionState(), c.state);
        EXPECT_EQ(session->SMSCName(), QStringLiteral("SMSC"));
        EXPECT_EQ(session->SMSCVersion(), 52);
        const auto bind = peer->waitForPdu(QLatin1String(c.command), 2000, from);
        ASSERT_TRUE(bind);
        EXPECT_EQ(field(*bind, "interface_version"), QStringLiteral("52"));
        EXPECT_EQ(field(*bind, "addr_npi"), QStringLiteral("10"));

        // A second CreateSession while bound raises nothing.
        create(c.mode);
        EXPECT_EQ(names(), QStringList{"established"});
        session->CloseSession();
        EXPECT_EQ(session->SessionState(), SMSCSessionStates::SessionCLOSED);
    }

    // Without sc_interface_version: 51; the response's command_id decides the state.
    ASSERT_TRUE(peer->set({{"bind_version", false}, {"bind_resp_command", "bind_receiver_resp"}}));
    create(BindModes::Transmitter);
    EXPECT_EQ(session->SessionState(), SMSCSessionStates::SessionBOUND_RX);
    EXPECT_EQ(session->SMSCVersion(), 51);
}

TEST_F(SessionTest, FailedBinds)
{
    SmscPeer::Options account;
    account.systemId = QStringLiteral("esme");
    account.password = QStringLiteral("right");
    ASSERT_TRUE(startPeer(account));

    create(BindModes::Tranceiver, QStringLiteral("wrong"));
    ASSERT_EQ(names(), (QStringList{"established", "closed"}));
    EXPECT_FALSE(events[0].success);
    EXPECT_EQ(events[0].code, 14);
    EXPECT_EQ(events[0].text, QStringLiteral("Invalid Password"));
    EXPECT_EQ(session->SessionState(), SMSCSessionStates::SessionCLOSED);

    // A silent listener: the bind times out.
    events.clear();
    session->setConnectionTimeout(1);
    ASSERT_TRUE(peer->set({{"unanswered", QJsonArray{"bind_transceiver"}}}));
    QElapsedTimer clock;
    clock.start();
    create(BindModes::Tranceiver, QStringLiteral("right"));
    EXPECT_GE(clock.elapsed(), 1000);
    ASSERT_EQ(names(), (QStringList{"established", "closed"}));
    EXPECT_EQ(events[0].code, 1001);
    EXPECT_EQ(events[0].text, CHelper::GetErrMessage(1001));

    // A refused port.
    events.clear();
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int closed = probe.serverPort();
    probe.close();
    create(BindModes::Tranceiver, QStringLiteral("right"), NumericPlanIndicators::npiUnknown, closed);
    ASSERT_EQ(names(), (QStringList{"established", "closed"}));
    EXPECT_EQ(events[0].code, 1005);
    EXPECT_EQ(events[0].text, QStringLiteral("Network Error"));

    // A port that is no number: the error block, no event.
    events.clear();
    session->CreateSession(QStringLiteral("127.0.0.1"), QStringLiteral("x1"), QStringLiteral("esme"),
                           QString(), QString(), BindModes::Tranceiver, InterfaceVersions::SMPP34,
                           NumberTons::tonUNKNOWN, NumericPlanIndicators::npiUnknown, QString(), true);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(logText().contains(QLatin1String("Error occured. Sub: CreateSession()")));
}

TEST_F(SessionTest, SessionLogBannerAndMaskedPassword)
{
    ASSERT_TRUE(startPeer());
    create(BindModes::Tranceiver, QStringLiteral("secret"));
    ASSERT_TRUE(last("established") && last("established")->success);
    const QString log = logText();
    EXPECT_TRUE(log.startsWith(QLatin1String("\r\n"))) << "an empty first line, without stamp";
    EXPECT_TRUE(log.contains(QString(100, u'*')));
    EXPECT_TRUE(log.contains(QStringLiteral("Session start at : ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
    EXPECT_TRUE(log.contains(QLatin1String("Sending BIND request...")));
    EXPECT_FALSE(log.contains(QLatin1String("secret")));
    EXPECT_FALSE(log.contains(QLatin1String("736563726574")));
    EXPECT_TRUE(log.contains(QLatin1String("2A2A2A2A2A2A")));
    // The wire carried the password.
    const auto bind = peer->waitForPdu(QStringLiteral("bind_transceiver"));
    ASSERT_TRUE(bind);
    EXPECT_EQ(field(*bind, "password"), QStringLiteral("secret"));
}

TEST_F(SessionTest, SubmitsGoOutAsCPDUSubmitSMBuildsThem)
{
    ASSERT_TRUE(startPeer());
    ASSERT_TRUE(bound());
    struct Case {
        const char *name;
        CPDUSubmitSM::MessageText text;
        DataCodingTypes coding;
        int32_t useTlv;
        int16_t ref, total, seq;
        RegisteredDelivery reg;
    };
    const QString longPart = QString(150, u'x');
    const Case cases[] = {
        {"default alphabet", QStringLiteral("{a}"), DataCodingTypes::SMSCDefaultAlphabet, 0, 0, 0, 0, RegisteredDelivery::AckRequired},
        {"segment", longPart, DataCodingTypes::SMSCDefaultAlphabet, 0, 7, 2, 1, RegisteredDelivery::AckNotRequired},
        {"payload", QStringLiteral("in the payload"), DataCodingTypes::SMSCDefaultAlphabet, 1, 0, 0, 0, RegisteredDelivery::AckRequired},
        {"ucs2", CHelper::CreateUnicodeString(QStringLiteral("A@\u0424")), DataCodingTypes::UCS2, 0, 0, 0, 0, RegisteredDelivery::AckRequired},
        {"flash", CHelper::CreateUnicodeString(QStringLiteral("Hi")), DataCodingTypes::GSMFlashSMS, 0, 0, 0, 0, RegisteredDelivery::AckRequired},
        // Text given for UCS-2 goes as its UTF-16BE octets, a surrogate pair as two units.
        {"ucs2 text", QStringLiteral("A@\u0424 \U0001F600"), DataCodingTypes::UCS2, 0, 0, 0, 0, RegisteredDelivery::AckRequired},
        {"flash text segment", QStringLiteral("Hi\u0424"), DataCodingTypes::GSMFlashSMS, 0, 5, 3, 2, RegisteredDelivery::AckNotRequired},
        {"ucs2 text payload", QStringLiteral("\u0424\u0425"), DataCodingTypes::UCS2, 1, 0, 0, 0, RegisteredDelivery::AckRequired},
    };
    int receiptWaits = 0;
    for (const Case &c : cases) {
        const QString *givenText = std::get_if<QString>(&c.text);
        const bool ucs2 = c.coding == DataCodingTypes::UCS2 || c.coding == DataCodingTypes::GSMFlashSMS;
        const CPDUSubmitSM::MessageText wire =
            givenText && ucs2 ? CPDUSubmitSM::MessageText(CHelper::CreateUnicodeString(*givenText)) : c.text;
        if (c.reg == RegisteredDelivery::AckRequired)
            ++receiptWaits;
        events.clear();
        const qsizetype from = peer->eventCount();
        ASSERT_EQ(submit(c.text, QStringLiteral("4917000"), c.reg, c.coding, c.useTlv, c.ref, c.total, c.seq), 1) << c.name;
        // Stored with SendPending before SendMessage returned.
        ASSERT_EQ(names(), QStringList{"state"}) << c.name;
        EXPECT_EQ(events[0].code, int(MessageStates::SendPending));
        EXPECT_EQ(events[0].message.SubmitTime.size(), 4);
        EXPECT_EQ(events[0].message.KavriMessageID, QStringLiteral("42"));
        // The record carries the part it is and the text it was given.
        EXPECT_EQ(events[0].message.concat_msg_ref_num, c.ref) << c.name;
        EXPECT_EQ(events[0].message.concat_total_segments, c.total) << c.name;
        EXPECT_EQ(events[0].message.concat_segment_seqnum, c.seq) << c.name;
        if (givenText) {
            EXPECT_EQ(events[0].message.ShortMessage, *givenText) << c.name;
        }

        const auto pdu = peer->waitForPdu(QStringLiteral("submit_sm"), 2000, from);
        ASSERT_TRUE(pdu) << c.name;
        EXPECT_EQ(field(*pdu, "replace_if_present_flag"), QStringLiteral("0"));
        EXPECT_EQ(field(*pdu, "registered_delivery"), c.reg == RegisteredDelivery::AckRequired ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(field(*pdu, "data_coding"), QString::number(int(c.coding)));

        // The octets are exactly what CPDUSubmitSM builds for the same arguments.
        CPDUSubmitSM expected;
        expected.CreateMessage(NumberTons::tonInternational, NumericPlanIndicators::npiISDN, QStringLiteral("4911"),
                               NumberTons::tonInternational, NumericPlanIndicators::npiISDN, QStringLiteral("4917000"),
                               Priority::Level0, QString(), c.reg, c.coding, 0, wire, c.useTlv, c.ref, c.total, c.seq);
        EXPECT_EQ(pdu->value(QLatin1String("raw_hex")).toString().mid(32), expected.toString()) << c.name;
        if (c.useTlv) {
            EXPECT_EQ(pdu->value(QLatin1String("tlvs")).toArray().first().toObject().value(QLatin1String("name")).toString(), QStringLiteral("message_payload"));
        }
        if (c.ref) {
            EXPECT_EQ(field(*pdu, "esm_class"), QStringLiteral("64"));
        }

        ASSERT_TRUE(waitFor(QStringLiteral("state"), 2)) << c.name;
        EXPECT_EQ(events[1].code, int(MessageStates::Sent));
        EXPECT_FALSE(events[1].message.SMSCAssignedID.isEmpty());
        EXPECT_EQ(events[1].message.FinalStateTime.size(), 5);
    }
    // The AckRequired records wait for their receipts.
    EXPECT_EQ(session->MessagesInStore(), receiptWaits);
}

TEST_F(SessionTest, ResponsesSettleAndRemoveRecords)
{
    ASSERT_TRUE(startPeer());
    ASSERT_TRUE(bound());
    const struct { RegisteredDelivery reg; int status; int state; int kept; } cases[] = {
        {RegisteredDelivery::AckRequired, 0, 3, 1},
        {RegisteredDelivery::AckNotRequired, 0, 3, 0},
        {RegisteredDelivery::AckRequired, 0x58, 2, 0},
        {RegisteredDelivery::AckNotRequired, 0x58, 2, 0},
    };
    for (const auto &c : cases) {
        const int before = session->MessagesInStore();
        events.clear();
        ASSERT_TRUE(peer->setSubmitStatus(quint32(c.status), 1));
        ASSERT_EQ(submit(QStringLiteral("x"), QStringLiteral("1"), c.reg), 1);
        ASSERT_TRUE(waitFor(QStringLiteral("state"), 2));
        EXPECT_EQ(events[1].code, c.state);
        EXPECT_EQ(events[1].message.Error_Code, c.status);
        EXPECT_EQ(session->MessagesInStore(), before + c.kept) << c.status << int(c.reg);
    }

    // A generic_nack answering a submit fails it.
    events.clear();
    ASSERT_TRUE(peer->set({{"submit_nack", 0x45}}));
    ASSERT_EQ(submit(QStringLiteral("x"), QStringLiteral("1")), 1);
    ASSERT_TRUE(waitFor(QStringLiteral("state"), 2));
    EXPECT_EQ(events[1].code, int(MessageStates::SendFailed));
    EXPECT_EQ(events[1].message.Error_Code, 0x45);
    EXPECT_EQ(session->MessagesInStore(), 1);

    // A duplicate response is ignored, and the PDU after it still handled.
    ASSERT_TRUE(peer->set({{"submit_nack", 0}}));
    events.clear();
    const qsizetype from = peer->eventCount();
    ASSERT_EQ(submit(QStringLiteral("y"), QStringLiteral("1"), RegisteredDelivery::AckNotRequired), 1);
    const auto pdu = peer->waitForPdu(QStringLiteral("submit_sm"), 2000, from);
    ASSERT_TRUE(pdu);
    ASSERT_TRUE(waitFor(QStringLiteral("state"), 2));
    QByteArray twice = peer->encode({{"command", "submit_sm_resp"}, {"sequence_number", sequence(*pdu)}, {"fields", QJsonObject{{"message_id", "dup"}}}});
    twice += peer->encode({{"command", "enquire_link"}, {"sequence_number", 777}});
    const qsizetype from2 = peer->eventCount();
    ASSERT_TRUE(peer->sendRaw(twice));
    const auto resp = peer->waitForPdu(QStringLiteral("enquire_link_resp"), 2000, from2);
    ASSERT_TRUE(resp);
    EXPECT_EQ(sequence(*resp), 777);
    EXPECT_EQ(names().count(QStringLiteral("state")), 2);
}

TEST_F(SessionTest, SubmitNeedsABoundLiveConnection)
{
    ASSERT_TRUE(startPeer());
    EXPECT_EQ(submit(QStringLiteral("x")), 0);
    EXPECT_TRUE(events.empty());

    ASSERT_TRUE(bound());
    ASSERT_TRUE(peer->dropSession());
    // The SMSC's close is noticed at once, without traffic.
    ASSERT_TRUE(waitFor(QStringLiteral("closed")));
    EXPECT_EQ(names(), (QStringList{"established", "error", "closed"}));
    EXPECT_EQ(events[1].code, 1004);
    EXPECT_EQ(submit(QStringLiteral("x")), 0);
    EXPECT_EQ(session->MessagesInStore(), 0);
    EXPECT_TRUE(peer->pdus(QStringLiteral("submit_sm")).isEmpty());

    // A reset likewise.
    events.clear();
    ASSERT_TRUE(bound());
    ASSERT_TRUE(peer->dropSession(0, true));
    ASSERT_TRUE(waitFor(QStringLiteral("closed")));
    EXPECT_EQ(names(), (QStringList{"established", "error", "closed"}));
}

TEST_F(SessionTest, ReceiptsSettleRecordsAcrossReconnects)
{
    ASSERT_TRUE(startPeer());
    ASSERT_TRUE(bound());
    auto sentId = [&] {
        events.clear();
        EXPECT_EQ(submit(QStringLiteral("r")), 1);
        EXPECT_TRUE(waitFor(QStringLiteral("state"), 2));
        return events.size() >= 2 ? events[1].message.SMSCAssignedID : QString();
    };

    const QString delivered = sentId();
    const QString unknown = sentId();
    const QString kept = sentId();
    ASSERT_EQ(session->MessagesInStore(), 3);

    events.clear();
    ASSERT_GT(peer->sendReceipt(delivered, QStringLiteral("DELIVRD"), QStringLiteral("000"),
                                {{"submit_date", "2401311405"}, {"done_date", "2401311406"}}), 0);
    ASSERT_TRUE(waitFor(QStringLiteral("state")));
    EXPECT_EQ(events[0].code, 4);
    EXPECT_EQ(events[0].message.SubmitDate, QDate(2024, 1, 31));
    EXPECT_EQ(events[0].message.SubmitTime, QStringLiteral("14:05"));
    EXPECT_EQ(events[0].message.FinalStateTime, QStringLiteral("14:06"));
    EXPECT_EQ(session->MessagesInStore(), 2);

    events.clear();
    ASSERT_GT(peer->sendReceipt(unknown, QStringLiteral("WHATEVER")), 0);
    ASSERT_TRUE(waitFor(QStringLiteral("state")));
    EXPECT_EQ(events[0].code, 9);

    // Unmatched and unreadable receipts settle nothing; both are answered.
    events.clear();
    const qsizetype from = peer->eventCount();
    ASSERT_GT(peer->sendReceipt(QStringLiteral("nope")), 0);
    ASSERT_GT(peer->command({{"cmd", "receipt"}, {"receipt", "garbage without keys"}}).value("sequence_number").toInt(), 0);
    ASSERT_GT(peer->command({{"cmd", "receipt"}, {"receipt", "id: sub:001 dlvrd:001 submit date:2401311405 done date:2401311406 stat:DELIVRD err:000 text:"}}).value("sequence_number").toInt(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer->pdus(QStringLiteral("deliver_sm_resp")).size() >= 3; }, 2000));
    for (const QJsonObject &r : peer->pdus(QStringLiteral("deliver_sm_resp")))
        EXPECT_EQ(status(r), 0);
    (void)from;
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(session->MessagesInStore(), 1);

    // A record waiting for a response is gone with the connection; one waiting for its receipt stays.
    ASSERT_TRUE(peer->set({{"unanswered", QJsonArray{"submit_sm"}}}));
    ASSERT_EQ(submit(QStringLiteral("pending")), 1);
    EXPECT_EQ(session->MessagesInStore(), 2);
    session->CloseSession();
    EXPECT_EQ(session->MessagesInStore(), 1);
    ASSERT_TRUE(peer->set({{"unanswered", QJsonArray{}}}));

    events.clear();
    ASSERT_TRUE(bound());
    ASSERT_GT(peer->sendReceipt(kept), 0);
    ASSERT_TRUE(waitFor(QStringLiteral("state")));
    EXPECT_EQ(last("state")->code, 4);
    EXPECT_EQ(session->MessagesInStore(), 0);
}

TEST_F(SessionTest, SentRecordsExpireWithoutReceipt)
{
    ASSERT_TRUE(startPeer());
    ASSERT_TRUE(bound());
    CSession::setReceiptWaitMs(50);
    // the owner is told of each record it may forget
    QStringList ended;
    QObject::connect(session.get(), &CSession::OnReceiptWaitEnded, [&](const CMessagePtr &m) {
        ended << m->KavriMessageID + u'/' + m->SMSCAssignedID;
    });
    ASSERT_EQ(submit(QStringLiteral("a")), 1);
    ASSERT_TRUE(waitFor(QStringLiteral("state"), 2));
    ASSERT_EQ(session->MessagesInStore(), 1);
    const QString id = events.back().message.SMSCAssignedID;
    ASSERT_FALSE(id.isEmpty());
    EXPECT_TRUE(ended.isEmpty());
    QTest::qWait(100);
    ASSERT_EQ(submit(QStringLiteral("b"), QStringLiteral("1"), RegisteredDelivery::AckNotRequired), 1);
    EXPECT_EQ(session->MessagesInStore(), 1); // only the new one
    EXPECT_TRUE(logText().contains(QLatin1String("DROPPED")));
    EXPECT_EQ(ended, QStringList{QStringLiteral("42/") + id});
    // its receipt is matched no more
    ASSERT_TRUE(waitFor(QStringLiteral("state"), 4)); // b's response
    const size_t before = events.size();
    ASSERT_GT(peer->sendReceipt(id), 0);
    ASSERT_TRUE(peer->waitForPdu(QStringLiteral("deliver_sm_resp")));
    EXPECT_EQ(events.size(), before);
}

TEST_F(SessionTest, ReceivedMessagesAreAnsweredAfterTheOwnerStoredThem)
{
    ASSERT_TRUE(startPeer());
    ASSERT_TRUE(bound());
    const QJsonObject addr{{"source_addr", "4915"}, {"destination_addr", "4916"}, {"source_addr_npi", 0x0E}};

    struct Case {
        const char *name;
        QJsonObject fields;
        QByteArray octets;
        QJsonObject tlvs;
        bool stored;
        QString text;
        int ref, total, seq;
    };
    auto with = [&](QJsonObject f, const QJsonObject &more) {
        for (auto it = more.begin(); it != more.end(); ++it)
            f.insert(it.key(), it.value());
        return f;
    };
    const Case cases[] = {
        {"plain", addr, "hello", {}, true, QStringLiteral("hello"), 0, 1, 1},
        {"not stored", addr, "again", {}, false, QStringLiteral("again"), 0, 1, 1},
        {"ucs2", with(addr, {{"data_coding", 8}}), QByteArray::fromHex("00480069"), {}, true, QStringLiteral("Hi"), 0, 1, 1},
        {"payload", addr, QByteArray(), {{"message_payload", QString::fromLatin1(QByteArray("from payload").toHex())}}, true, QStringLiteral("from payload"), 0, 1, 1},
        {"second segment", with(addr, {{"esm_class", 0x40}}), QByteArray::fromHex("050003090202") + "two", {}, true, QStringLiteral("two"), 9, 2, 2},
        {"first segment", with(addr, {{"esm_class", 0x40}}), QByteArray::fromHex("050003090201") + "one", {}, true, QStringLiteral("one"), 9, 2, 1},
    };
    for (const Case &c : cases) {
        events.clear();
        storeSucceeds = c.stored;
        const qsizetype from = peer->eventCount();
        const int seq = peer->sendDeliverSm(c.fields, c.octets, c.tlvs);
        ASSERT_GT(seq, 0) << c.name;
        const auto resp = peer->waitForPdu(QStringLiteral("deliver_sm_resp"), 2000, from);
        ASSERT_TRUE(resp) << c.name;
        EXPECT_EQ(sequence(*resp), seq);
        EXPECT_EQ(status(*resp), c.stored ? 0 : 100) << c.name;
        ASSERT_EQ(names(), QStringList{"received"}) << c.name;
        const CMessage &m = events[0].message;
        EXPECT_EQ(m.ShortMessage, c.text) << c.name;
        EXPECT_EQ(m.State, MessageStates::Received);
        EXPECT_EQ(m.Source_Number, QStringLiteral("4915"));
        EXPECT_EQ(m.Dest_Number, QStringLiteral("4916"));
        EXPECT_EQ(m.Source_NumericPlan, NumericPlanIndicators::npiInternet);
        EXPECT_EQ(m.concat_msg_ref_num, c.ref) << c.name;
        EXPECT_EQ(m.concat_total_segments, c.total);
        EXPECT_EQ(m.concat_segment_seqnum, c.seq);
    }

    // Malformed: answered 101, no event.
    events.clear();
    const QByteArray bad = QByteArray::fromHex("0000001500000005000000000000006300414243");
    const qsizetype from = peer->eventCount();
    ASSERT_TRUE(peer->sendRaw(bad + QByteArray(1, '\x44')));
    const auto resp = peer->waitForPdu(QStringLiteral("deliver_sm_resp"), 2000, from);
    ASSERT_TRUE(resp);
    EXPECT_EQ(status(*resp), 101);
    EXPECT_EQ(sequence(*resp), 0x63);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(logText().contains(QLatin1String("Error occured. Sub: ParseResponse()")));
}

TEST_F(SessionTest, LinkChecksBothWays)
{
    ASSERT_TRUE(startPeer());
    // The peer's link checks are answered even while the bind waits.
    ASSERT_TRUE(peer->set({{"bind_delay_ms", 300}, {"enquire_link_every_ms", 50}}));
    ASSERT_TRUE(bound());
    const QList<QJsonObject> early = peer->pdus(QStringLiteral("enquire_link_resp"));
    ASSERT_FALSE(early.isEmpty());
    ASSERT_TRUE(peer->set({{"enquire_link_every_ms", 0}}));

    const qsizetype from = peer->eventCount();
    const int seq = peer->sendEnquireLink();
    EXPECT_TRUE(peer->waitForEvent([seq](const QJsonObject &e) {
        return e.value("event") == "pdu" && e.value("command") == "enquire_link_resp" && sequence(e) == seq;
    }, 2000, from));

    const qsizetype from2 = peer->eventCount();
    session->SendEnquireLink();
    EXPECT_TRUE(peer->waitForPdu(QStringLiteral("enquire_link"), 2000, from2));
    EXPECT_TRUE(peer->waitForEvent([](const QJsonObject &e) {
        return e.value("event") == "sent" && e.value("command") == "enquire_link_resp";
    }, 2000, from2));
}

TEST_F(SessionTest, UnbindBothWays)
{
    ASSERT_TRUE(startPeer());
    for (int unbindStatus : {0, 8}) {
        events.clear();
        ASSERT_TRUE(peer->set({{"unbind_status", unbindStatus}}));
        ASSERT_TRUE(bound());
        QElapsedTimer clock;
        clock.start();
        session->CloseSession();
        EXPECT_LT(clock.elapsed(), 1500) << "returned on the answer, not the time-out";
        EXPECT_EQ(names(), (QStringList{"established", "closed"})) << unbindStatus;
        EXPECT_EQ(session->SessionState(), SMSCSessionStates::SessionCLOSED);
    }

    // The SMSC's unbind is answered with its number, then the session closes.
    events.clear();
    ASSERT_TRUE(bound());
    const qsizetype from = peer->eventCount();
    const int seq = peer->sendUnbind();
    ASSERT_TRUE(waitFor(QStringLiteral("closed")));
    const auto resp = peer->waitForPdu(QStringLiteral("unbind_resp"), 2000, from);
    ASSERT_TRUE(resp);
    EXPECT_EQ(sequence(*resp), seq);
    EXPECT_EQ(status(*resp), 0);
    EXPECT_EQ(names(), (QStringList{"established", "closed"}));

    // Without a connection CloseSession does not wait.
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    session->CloseSession();
    EXPECT_FALSE(fired);
    EXPECT_EQ(names(), (QStringList{"established", "closed"}));
}

TEST_F(SessionTest, StreamIsReassembledAndFramedOnOctets)
{
    ASSERT_TRUE(startPeer());
    ASSERT_TRUE(bound());
    auto deliver = [&](int seq, const QByteArray &text) {
        return peer->encode({{"command", "deliver_sm"}, {"sequence_number", seq},
                             {"fields", QJsonObject{{"source_addr", "1"}, {"destination_addr", "2"}}},
                             {"short_message_hex", QString::fromLatin1(text.toHex())}});
    };

    // One deliver_sm cut inside the header and inside the body.
    const QByteArray one = deliver(501, "split across writes");
    qsizetype from = peer->eventCount();
    ASSERT_TRUE(peer->sendRaw(one, {7, 30}, 30));
    ASSERT_TRUE(waitFor(QStringLiteral("received")));
    EXPECT_EQ(events.back().message.ShortMessage, QStringLiteral("split across writes"));
    ASSERT_TRUE(peer->waitForPdu(QStringLiteral("deliver_sm_resp"), 2000, from));
    QTest::qWait(50);
    EXPECT_EQ(names().count(QStringLiteral("received")), 1);

    // Several PDUs in one write, one bad among them: answered in order, the bad one costs only itself.
    events.clear();
    const QByteArray badDeliver = QByteArray::fromHex("0000001500000005000000000000025800414243") + QByteArray(1, '\x44');
    const QByteArray block = deliver(601, "a") + peer->encode({{"command", "enquire_link"}, {"sequence_number", 602}})
        + badDeliver + deliver(603, "b")
        + peer->encode({{"command", "data_sm"}, {"sequence_number", 604}, {"fields", QJsonObject{{"source_addr", "1"}, {"destination_addr", "2"}}}})
        + peer->encode({{"command", "deliver_sm_resp"}, {"sequence_number", 605}});
    from = peer->eventCount();
    ASSERT_TRUE(peer->sendRaw(block));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        int n = 0;
        for (qsizetype i = from; i < peer->eventCount(); ++i)
            n += peer->events()[i].value("event") == "pdu";
        return n >= 6;
    }, 3000));
    QList<QPair<QString, int>> answers;
    for (qsizetype i = from; i < peer->eventCount(); ++i) {
        const QJsonObject e = peer->events()[i];
        if (e.value("event") == "pdu")
            answers << qMakePair(e.value("command").toString() + "/" + QString::number(status(e)), sequence(e));
    }
    const QList<QPair<QString, int>> expected = {
        {"deliver_sm_resp/0", 601}, {"enquire_link_resp/0", 602}, {"deliver_sm_resp/101", 600},
        {"deliver_sm_resp/0", 603}, {"generic_nack/3", 604}, {"generic_nack/3", 605}};
    EXPECT_EQ(answers, expected);
    EXPECT_EQ(names(), (QStringList{"received", "received"}));
    EXPECT_EQ(session->SessionState(), SMSCSessionStates::SessionBOUND_TRX);
}

TEST_F(SessionTest, UnframeableStreamEndsTheSession)
{
    ASSERT_TRUE(startPeer());
    QByteArray random(40, '\0');
    for (char &c : random)
        c = char(QRandomGenerator::global()->bounded(256));
    random[0] = char(0xFF); // a command_length no PDU has
    const QByteArray inputs[] = {QByteArray::fromHex("0000000800000015"), random};
    for (const QByteArray &input : inputs) {
        events.clear();
        ASSERT_TRUE(bound());
        const qsizetype from = peer->eventCount();
        ASSERT_TRUE(peer->sendRaw(input));
        ASSERT_TRUE(waitFor(QStringLiteral("closed")));
        EXPECT_EQ(names(), (QStringList{"established", "error", "closed"}));
        EXPECT_EQ(events[1].code, 1005);
        const auto nack = peer->waitForPdu(QStringLiteral("generic_nack"), 2000, from);
        ASSERT_TRUE(nack);
        EXPECT_EQ(status(*nack), 2);
        EXPECT_EQ(quint32(nack->value(QLatin1String("sequence_number")).toDouble()),
                  input.size() >= 16 ? qFromBigEndian<quint32>(input.constData() + 12) : 0u)
            << input.toHex().constData() << " " << nack->value("raw_hex").toString().toStdString();
    }
}

TEST_F(SessionTest, PublicParseResponseJoinsTheAccumulator)
{
    ASSERT_TRUE(startPeer());
    ASSERT_TRUE(bound());
    const QString hex = QString::fromLatin1(peer->encode({{"command", "enquire_link"}, {"sequence_number", 901}}).toHex().toUpper());
    const qsizetype from = peer->eventCount();
    session->ParseResponse(hex.left(30)); // waits for its rest
    QTest::qWait(50);
    EXPECT_FALSE(peer->waitForPdu(QStringLiteral("generic_nack"), 100, from));
    session->ParseResponse(hex.mid(30));
    const auto resp = peer->waitForPdu(QStringLiteral("enquire_link_resp"), 2000, from);
    ASSERT_TRUE(resp);
    EXPECT_EQ(sequence(*resp), 901);
}

TEST_F(SessionTest, WrongCallerIdRefusesEveryCheckedMember)
{
    ASSERT_TRUE(startPeer());
    session->setCallerID(QStringLiteral("qova:orv-7261"));
    create();
    EXPECT_EQ(submit(QStringLiteral("x")), 0);
    session->SendEnquireLink();
    session->CloseSession();
    EXPECT_EQ(sink->callCount(), 4);
    EXPECT_EQ(sink->lastCall().text, QStringLiteral("Invalid CallerID. Please set CallerID before calling any method."));
    EXPECT_TRUE(events.empty());
    QTest::qWait(50);
    EXPECT_TRUE(peer->pdus().isEmpty());
    EXPECT_FALSE(peer->waitForEvent([](const QJsonObject &e) { return e.value("event") == "session"; }, 100));
}

TEST_F(SessionTest, PropertiesAndRegistration)
{
    CSession s;
    EXPECT_EQ(s.ConnectionTimeout(), 15);
    s.setConnectionTimeout(1000);
    EXPECT_EQ(s.ConnectionTimeout(), 15);
    s.setConnectionTimeout(999);
    EXPECT_EQ(s.ConnectionTimeout(), 999);
    s.setConnectionTimeout(0);
    EXPECT_EQ(s.ConnectionTimeout(), 0);
    EXPECT_EQ(s.SessionState(), SMSCSessionStates::SessionCLOSED);
    EXPECT_EQ(s.SMSCVersion(), -1);
    EXPECT_TRUE(s.SMSCName().isEmpty());
    EXPECT_EQ(s.MessagesInStore(), 0);
    s.setLogFileName(QStringLiteral("x.log"));
    EXPECT_EQ(session->LogFileName(), QStringLiteral("x.log")) << "one path per thread";

    EXPECT_TRUE(ComRegistry::isBuiltIn(QStringLiteral("QOVASMPP34.CSession")));
    ComRegistry registry(dir.filePath(QStringLiteral("registry.reg")), dir.path());
    EXPECT_TRUE(registry.createAs<CSession>(QStringLiteral("QOVASMPP34.CSession")));
}

// The store under many outstanding records: responses and receipts, in any
// order, settle the record they name, and the counts follow.
TEST_F(SessionTest, ManyOutstandingRecordsSettleByTheirOwnNumbersAndIds)
{
    ASSERT_TRUE(startPeer());
    ASSERT_TRUE(bound());
    constexpr int Count = 200;
    events.clear();
    for (int i = 0; i < Count; ++i) {
        ASSERT_EQ(session->SendMessage(QString::number(i), QString(), 0, QString(), QString(),
                                       NumberTons::tonInternational, NumericPlanIndicators::npiISDN,
                                       QStringLiteral("4911"), NumberTons::tonInternational,
                                       NumericPlanIndicators::npiISDN, QStringLiteral("4917%1").arg(i),
                                       Priority::Level0, QString(), RegisteredDelivery::AckRequired,
                                       DataCodingTypes::SMSCDefaultAlphabet, 0, QStringLiteral("t"), 0),
                  1);
    }
    // Nothing is read inside SendMessage: every submit is still outstanding.
    EXPECT_EQ(session->PendingSubmits(), Count);
    EXPECT_EQ(session->MessagesInStore(), Count);
    ASSERT_TRUE(waitFor(QStringLiteral("state"), 2 * Count, 5000));
    EXPECT_EQ(session->PendingSubmits(), 0);
    EXPECT_EQ(session->MessagesInStore(), Count);

    QHash<QString, QString> rowOfId; // SMSC id -> KavriMessageID
    for (const Event &e : events) {
        if (e.name == u"state" && e.code == int(MessageStates::Sent))
            rowOfId.insert(e.message.SMSCAssignedID, e.message.KavriMessageID);
    }
    ASSERT_EQ(rowOfId.size(), Count);

    // Receipts in the reverse order of the submits, every third one undeliverable.
    QStringList ids = rowOfId.keys();
    std::sort(ids.begin(), ids.end(), [&](const QString &a, const QString &b) {
        return rowOfId.value(a).toInt() > rowOfId.value(b).toInt();
    });
    events.clear();
    for (qsizetype i = 0; i < ids.size(); ++i)
        ASSERT_GT(peer->sendReceipt(ids[i], i % 3 == 0 ? QStringLiteral("UNDELIV") : QStringLiteral("DELIVRD")), 0);
    ASSERT_TRUE(waitFor(QStringLiteral("state"), Count, 5000));
    ASSERT_EQ(events.size(), size_t(Count));
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const Event &e = events[size_t(i)];
        EXPECT_EQ(e.message.KavriMessageID, rowOfId.value(ids[i])) << i;
        EXPECT_EQ(e.code, i % 3 == 0 ? int(MessageStates::Undeliverable) : int(MessageStates::Delivered)) << i;
    }
    EXPECT_EQ(session->MessagesInStore(), 0);
}

// Several records with one SMSC id (responses out of submission order): each
// receipt settles the earliest submitted of them.
TEST_F(SessionTest, OneSmscIdForSeveralRecordsSettlesTheEarliestFirst)
{
    ASSERT_TRUE(startPeer());
    ASSERT_TRUE(bound());
    ASSERT_TRUE(peer->set({{"unanswered", QJsonArray{"submit_sm"}}}));
    for (const char *row : {"first", "second", "third"}) {
        ASSERT_EQ(session->SendMessage(QLatin1String(row), QString(), 0, QString(), QString(),
                                       NumberTons::tonInternational, NumericPlanIndicators::npiISDN,
                                       QStringLiteral("4911"), NumberTons::tonInternational,
                                       NumericPlanIndicators::npiISDN, QStringLiteral("4917"), Priority::Level0,
                                       QString(), RegisteredDelivery::AckRequired,
                                       DataCodingTypes::SMSCDefaultAlphabet, 0, QStringLiteral("t"), 0),
                  1);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer->pdus(QStringLiteral("submit_sm")).size() >= 3; }, 2000));
    QList<int> sequences;
    for (const QJsonObject &p : peer->pdus(QStringLiteral("submit_sm")))
        sequences << sequence(p);
    ASSERT_EQ(sequences.size(), 3);
    QByteArray answers;
    for (int index : {2, 0, 1})
        answers += peer->encode({{"command", "submit_sm_resp"}, {"sequence_number", sequences[index]},
                                 {"fields", QJsonObject{{"message_id", "same"}}}});
    events.clear();
    ASSERT_TRUE(peer->sendRaw(answers));
    ASSERT_TRUE(waitFor(QStringLiteral("state"), 3));
    EXPECT_EQ(session->PendingSubmits(), 0);
    EXPECT_EQ(session->MessagesInStore(), 3);

    events.clear();
    for (int i = 0; i < 3; ++i)
        ASSERT_GT(peer->sendReceipt(QStringLiteral("same")), 0);
    ASSERT_TRUE(waitFor(QStringLiteral("state"), 3));
    QStringList settled;
    for (const Event &e : events)
        settled << e.message.KavriMessageID;
    EXPECT_EQ(settled, (QStringList{"first", "second", "third"}));
    EXPECT_EQ(session->MessagesInStore(), 0);
}

// A handler that feeds the session while PDUs of the same arrival still
// wait: every PDU is handled once, none skipped or read twice.
TEST_F(SessionTest, HandlerFeedingTheSessionMidArrivalKeepsTheStream)
{
    ASSERT_TRUE(startPeer());
    ASSERT_TRUE(bound());
    auto deliver = [&](int seq, const char *text) {
        return peer->encode({{"command", "deliver_sm"}, {"sequence_number", seq},
                             {"fields", QJsonObject{{"source_addr", "1"}, {"destination_addr", "2"}}},
                             {"short_message_hex", QString::fromLatin1(QByteArray(text).toHex())}});
    };
    const QString link = QString::fromLatin1(
        peer->encode({{"command", "enquire_link"}, {"sequence_number", 7003}}).toHex().toUpper());
    bool fed = false;
    QObject::connect(session.get(), &CSession::OnMessageReceived, [&](const CMessagePtr &, bool &) {
        if (!fed) {
            fed = true;
            session->ParseResponse(link);
        }
    });
    events.clear();
    const qsizetype from = peer->eventCount();
    ASSERT_TRUE(peer->sendRaw(deliver(7001, "a") + deliver(7002, "b")));
    auto answered = [&] {
        QList<int> out;
        for (qsizetype i = from; i < peer->eventCount(); ++i) {
            const QJsonObject e = peer->events()[i];
            if (e.value("event") == "pdu")
                out << sequence(e);
        }
        return out;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered().size() >= 3; }, 3000));
    QTest::qWait(50);
    QList<int> seen = answered();
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (QList<int>{7001, 7002, 7003}));
    QStringList texts;
    for (const Event &e : events)
        if (e.name == u"received")
            texts << e.message.ShortMessage;
    EXPECT_EQ(texts, (QStringList{"a", "b"}));
}
