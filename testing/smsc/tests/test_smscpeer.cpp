#include "testing/MissingPart.h"
#include "testing/smsc/SmscPeer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

constexpr quint32 GenericNack = 0x80000000;
constexpr quint32 BindReceiver = 0x01;
constexpr quint32 BindTransmitter = 0x02;
constexpr quint32 SubmitSm = 0x04;
constexpr quint32 DeliverSm = 0x05;
constexpr quint32 Unbind = 0x06;
constexpr quint32 BindTransceiver = 0x09;
constexpr quint32 EnquireLink = 0x15;
constexpr quint32 Resp = 0x80000000;

QByteArray u32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (24 - 8 * i)) & 0xFF);
    return b;
}

quint32 readU32(const QByteArray &b, int at)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

QByteArray cstr(const QByteArray &text)
{
    return text + '\0';
}

QByteArray octets(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

QByteArray pdu(quint32 id, quint32 seq, const QByteArray &body = {}, quint32 status = 0)
{
    return u32(16 + body.size()) + u32(id) + u32(status) + u32(seq) + body;
}

QByteArray bindBody(const QByteArray &systemId, const QByteArray &password)
{
    // system_type "", interface_version 0x34, addr_ton 1, addr_npi 1, address_range ""
    return cstr(systemId) + cstr(password) + cstr("") + octets({0x34, 0x01, 0x01}) + cstr("");
}

QByteArray submitBody(const QByteArray &destination, const QByteArray &text)
{
    return cstr("") + octets({1, 1}) + cstr("12345") + octets({1, 1}) + cstr(destination)
        + octets({0, 0, 0}) + cstr("") + cstr("") + octets({1, 0, 0, 0, int(text.size())}) + text;
}

struct Pdu
{
    quint32 id = 0;
    quint32 status = 0;
    quint32 seq = 0;
    QByteArray body;
    QByteArray raw;
};

QByteArray takeCString(const QByteArray &body, int &at)
{
    const int nul = body.indexOf('\0', at);
    if (nul < 0)
        return {};
    const QByteArray text = body.mid(at, nul - at);
    at = nul + 1;
    return text;
}

// A hand-driven ESME on a raw socket, so the peer is checked on exact octets.
class Client
{
public:
    bool connectTo(quint16 port)
    {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        return m_socket.waitForConnected(2000);
    }

    void write(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        m_socket.waitForBytesWritten(1000);
    }

    std::optional<Pdu> read(int timeoutMs = 2000)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            // The peer's waits pump the event loop, which may have taken data in already.
            m_buffer += m_socket.readAll();
            if (m_buffer.size() >= 16 && m_buffer.size() >= int(readU32(m_buffer, 0))) {
                Pdu p;
                p.raw = m_buffer.left(int(readU32(m_buffer, 0)));
                m_buffer.remove(0, p.raw.size());
                p.id = readU32(p.raw, 4);
                p.status = readU32(p.raw, 8);
                p.seq = readU32(p.raw, 12);
                p.body = p.raw.mid(16);
                return p;
            }
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0 || !m_socket.waitForReadyRead(int(left)))
                return std::nullopt;
        }
    }

    // Sends a request and reads the next PDU, which should be its answer.
    std::optional<Pdu> request(quint32 id, quint32 seq, const QByteArray &body = {})
    {
        write(pdu(id, seq, body));
        return read();
    }

    bool waitForClosed(int timeoutMs = 2000)
    {
        if (m_socket.state() == QAbstractSocket::UnconnectedState)
            return true;
        while (m_socket.waitForReadyRead(timeoutMs))
            m_buffer += m_socket.readAll();
        return m_socket.state() == QAbstractSocket::UnconnectedState
            || m_socket.waitForDisconnected(timeoutMs);
    }

    quint16 localPort() const { return m_socket.localPort(); }

private:
    QTcpSocket m_socket;
    QByteArray m_buffer;
};

QString hexOf(const QByteArray &b)
{
    return SmscPeer::hex(b);
}

class SmscPeerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!SmscPeer::available())
            QOVA_MISSING_PART("SMSC peer not available: " << SmscPeer::unavailableReason().toStdString());
    }

    // The peer's session id of a client, from its "session" event.
    static int sessionOf(SmscPeer &peer, const Client &client)
    {
        const auto e = peer.waitForEvent([&client](const QJsonObject &o) {
            return o.value("event") == QLatin1String("session")
                && o.value("remote_port").toInt() == client.localPort();
        });
        return e ? e->value("session").toInt() : -1;
    }

    static std::optional<QJsonObject> waitFor(SmscPeer &peer, const QString &event,
                                              const QString &command, quint32 seq, int session)
    {
        return peer.waitForEvent([&](const QJsonObject &o) {
            return o.value("event").toString() == event && o.value("command").toString() == command
                && quint32(o.value("sequence_number").toDouble()) == seq
                && o.value("session").toInt() == session;
        });
    }

    static void bind(Client &client, quint32 seq = 1)
    {
        const auto resp = client.request(BindTransceiver, seq, bindBody("test", "pw"));
        ASSERT_TRUE(resp);
        ASSERT_EQ(resp->id, BindTransceiver | Resp);
        ASSERT_EQ(resp->status, 0u);
    }
};

#define START_PEER(peer)                                                                    \
    ASSERT_TRUE((peer).start()) << (peer).errorString().toStdString();                      \
    ASSERT_NE((peer).port(), 0)

TEST_F(SmscPeerTest, BindsInEachModeAnswersSubmitAndRecordsBoth)
{
    SmscPeer peer;
    START_PEER(peer);

    const struct { quint32 id; const char *command; } modes[] = {
        {BindTransmitter, "bind_transmitter"},
        {BindReceiver, "bind_receiver"},
        {BindTransceiver, "bind_transceiver"},
    };
    QStringList ids;
    for (const auto &mode : modes) {
        SCOPED_TRACE(mode.command);
        Client client;
        ASSERT_TRUE(client.connectTo(peer.port()));
        const int session = sessionOf(peer, client);
        ASSERT_GT(session, 0);

        const QByteArray bindPdu = pdu(mode.id, 1, bindBody("test", "pw"));
        client.write(bindPdu);
        const auto bound = client.read();
        ASSERT_TRUE(bound);
        EXPECT_EQ(bound->id, mode.id | Resp);
        EXPECT_EQ(bound->status, 0u);
        EXPECT_EQ(bound->seq, 1u);
        // system_id "SMSC" and sc_interface_version 0x34
        EXPECT_EQ(bound->body, cstr("SMSC") + octets({0x02, 0x10, 0x00, 0x01, 0x34}));

        const QByteArray submitPdu = pdu(SubmitSm, 2, submitBody("987", "Hi"));
        client.write(submitPdu);
        const auto submitted = client.read();
        ASSERT_TRUE(submitted);
        EXPECT_EQ(submitted->id, SubmitSm | Resp);
        EXPECT_EQ(submitted->status, 0u);
        EXPECT_EQ(submitted->seq, 2u);
        int at = 0;
        const QByteArray messageId = takeCString(submitted->body, at);
        EXPECT_FALSE(messageId.isEmpty());
        EXPECT_EQ(at, submitted->body.size());
        ids << QString::fromLatin1(messageId);

        const auto bindRecord = waitFor(peer, "pdu", mode.command, 1, session);
        ASSERT_TRUE(bindRecord);
        const QJsonObject bf = bindRecord->value("fields").toObject();
        EXPECT_EQ(bf.value("system_id").toString(), "test");
        EXPECT_EQ(bf.value("password").toString(), "pw");
        EXPECT_EQ(bf.value("system_type").toString(), "");
        EXPECT_EQ(bf.value("interface_version").toInt(), 0x34);
        EXPECT_EQ(bf.value("addr_ton").toInt(), 1);
        EXPECT_EQ(bf.value("addr_npi").toInt(), 1);
        EXPECT_EQ(bindRecord->value("command_status").toInt(), 0);
        EXPECT_EQ(bindRecord->value("raw_hex").toString(), hexOf(bindPdu));

        const auto submitRecord = waitFor(peer, "pdu", "submit_sm", 2, session);
        ASSERT_TRUE(submitRecord);
        const QJsonObject sf = submitRecord->value("fields").toObject();
        EXPECT_EQ(sf.value("source_addr").toString(), "12345");
        EXPECT_EQ(sf.value("destination_addr").toString(), "987");
        EXPECT_EQ(sf.value("registered_delivery").toInt(), 1);
        EXPECT_EQ(sf.value("replace_if_present_flag").toInt(), 0);
        EXPECT_EQ(sf.value("data_coding").toInt(), 0);
        EXPECT_EQ(submitRecord->value("short_message_hex").toString(), "4869");
        EXPECT_EQ(submitRecord->value("raw_hex").toString(), hexOf(submitPdu));

        const auto answer = waitFor(peer, "sent", "submit_sm_resp", 2, session);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->value("fields").toObject().value("message_id").toString(),
                  QString::fromLatin1(messageId));
        EXPECT_EQ(answer->value("raw_hex").toString(), hexOf(submitted->raw));
    }
    EXPECT_EQ(ids, (QStringList{"1", "2", "3"})); // sequential ids, one counter for all sessions
}

TEST_F(SmscPeerTest, BindIsCheckedAgainstTheAccountAndTheBindStatusKnob)
{
    SmscPeer peer(SmscPeer::Options{"test", "pw"});
    START_PEER(peer);

    const struct { QByteArray systemId, password; quint32 bindStatus, expected; } cases[] = {
        {"test", "pw", 0, 0},
        {"test", "wrong", 0, 0x0E},  // ESME_RINVPASWD
        {"test", "", 0, 0x0E},
        {"other", "pw", 0, 0x0D},    // ESME_RBINDFAIL
        {"", "", 0, 0x0D},
        {"TEST", "pw", 0, 0x0D},     // system_id compared exactly
        {"test", "pw", 0x08, 0x08},  // the knob wins over good credentials
        {"test", "pw", 0, 0},        // and 0 restores the checks
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.systemId.toStdString() + "/" + c.password.toStdString());
        ASSERT_TRUE(peer.setBindStatus(c.bindStatus));
        Client client;
        ASSERT_TRUE(client.connectTo(peer.port()));
        const auto resp = client.request(BindTransceiver, 7, bindBody(c.systemId, c.password));
        ASSERT_TRUE(resp);
        EXPECT_EQ(resp->id, BindTransceiver | Resp);
        EXPECT_EQ(resp->status, c.expected);
        EXPECT_EQ(resp->seq, 7u);
        if (c.expected != 0) {
            EXPECT_TRUE(resp->body.isEmpty()); // a refusal has no body
        }
    }
}

TEST_F(SmscPeerTest, DeliverSmOnCommandArrivesWithExactOctets)
{
    SmscPeer peer;
    START_PEER(peer);
    Client client;
    ASSERT_TRUE(client.connectTo(peer.port()));
    const int session = sessionOf(peer, client);
    bind(client);

    // UCS-2 "A@Ф" behind a concatenation header, and a payload-only message.
    const QByteArray udhText = octets({0x05, 0x00, 0x03, 0x07, 0x02, 0x01, 0x00, 0x41, 0x00, 0x40, 0x04, 0x24});
    const QByteArray payload = octets({0x00, 0x48, 0x00, 0x69});
    const struct {
        const char *name;
        int esmClass, dataCoding;
        QByteArray shortMessage;
        QJsonObject tlvs;
        QByteArray tlvOctets;
    } cases[] = {
        {"udh", 0x40, 8, udhText,
         QJsonObject{{"sar_msg_ref_num", 7}, {"sar_total_segments", 2}},
         octets({0x02, 0x0C, 0x00, 0x02, 0x00, 0x07, 0x02, 0x0E, 0x00, 0x01, 0x02})},
        {"payload", 0, 8, QByteArray(), QJsonObject{{"message_payload", hexOf(payload)}},
         octets({0x04, 0x24, 0x00, 0x04}) + payload},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject fields{{"source_addr", "4917"}, {"source_addr_ton", 1},
                                 {"source_addr_npi", 1}, {"destination_addr", "12345"},
                                 {"esm_class", c.esmClass}, {"data_coding", c.dataCoding}};
        const int seq = peer.sendDeliverSm(fields, c.shortMessage, c.tlvs, session);
        ASSERT_GT(seq, 0);

        const auto got = client.read();
        ASSERT_TRUE(got);
        EXPECT_EQ(got->id, DeliverSm);
        EXPECT_EQ(got->seq, quint32(seq));
        const QByteArray expectedBody = cstr("") + octets({1, 1}) + cstr("4917") + octets({0, 0})
            + cstr("12345") + octets({c.esmClass, 0, 0}) + cstr("") + cstr("")
            + octets({0, 0, c.dataCoding, 0, int(c.shortMessage.size())}) + c.shortMessage
            + c.tlvOctets;
        EXPECT_EQ(hexOf(got->body), hexOf(expectedBody));

        const auto sent = waitFor(peer, "sent", "deliver_sm", quint32(seq), session);
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->value("raw_hex").toString(), hexOf(got->raw));
        EXPECT_EQ(sent->value("short_message_hex").toString(), hexOf(c.shortMessage));

        client.write(pdu(DeliverSm | Resp, quint32(seq), cstr("")));
        const auto answer = waitFor(peer, "pdu", "deliver_sm_resp", quint32(seq), session);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->value("command_status").toInt(), 0);
    }
}

TEST_F(SmscPeerTest, ReceiptCarriesTheStandardTextForASubmittedMessage)
{
    SmscPeer peer;
    START_PEER(peer);
    Client client;
    ASSERT_TRUE(client.connectTo(peer.port()));
    bind(client);
    const auto submitted = client.request(SubmitSm, 2, submitBody("987", "Hi"));
    ASSERT_TRUE(submitted);
    int at = 0;
    const QString id = QString::fromLatin1(takeCString(submitted->body, at));
    ASSERT_FALSE(id.isEmpty());

    const struct { QString stat, err; QJsonObject extra; QString expected; } cases[] = {
        {"DELIVRD", "000", {{"submit_date", "2401021304"}, {"done_date", "2401021305"}},
         "id:" + id + " sub:001 dlvrd:001 submit date:2401021304 done date:2401021305"
                      " stat:DELIVRD err:000 text:"},
        {"UNDELIV", "005", {},
         "^id:" + id + " sub:001 dlvrd:001 submit date:\\d{10} done date:\\d{10}"
                       " stat:UNDELIV err:005 text:$"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stat.toStdString());
        const int seq = peer.sendReceipt(id, c.stat, c.err, c.extra);
        ASSERT_GT(seq, 0);
        const auto got = client.read();
        ASSERT_TRUE(got);
        ASSERT_EQ(got->id, DeliverSm);
        int pos = 0;
        EXPECT_EQ(takeCString(got->body, pos), ""); // service_type
        pos += 2;
        EXPECT_EQ(takeCString(got->body, pos), "987"); // the handset answers
        pos += 2;
        EXPECT_EQ(takeCString(got->body, pos), "12345");
        EXPECT_EQ(int(got->body.at(pos)), 0x04); // esm_class: delivery receipt
        pos += 3;
        takeCString(got->body, pos);
        takeCString(got->body, pos);
        pos += 4;
        const int length = quint8(got->body.at(pos));
        const QString text = QString::fromLatin1(got->body.mid(pos + 1, length));
        EXPECT_EQ(pos + 1 + length, got->body.size());
        if (c.expected.startsWith('^')) {
            EXPECT_TRUE(QRegularExpression(c.expected).match(text).hasMatch()) << text.toStdString();
        } else {
            EXPECT_EQ(text, c.expected);
        }
        client.write(pdu(DeliverSm | Resp, got->seq, cstr("")));
    }
}

TEST_F(SmscPeerTest, SubmitStatusKnobAnswersTheChosenStatus)
{
    SmscPeer peer;
    START_PEER(peer);
    Client client;
    ASSERT_TRUE(client.connectTo(peer.port()));
    bind(client);

    // Each step: set the knob (status, count), then the statuses of the next submits.
    const struct { quint32 status; int count; QList<quint32> answers; } steps[] = {
        {0x58, 1, {0x58, 0, 0}},
        {0x45, 2, {0x45, 0x45, 0}},
        {0x14, 0, {0x14, 0x14, 0x14}},
        {0, 0, {0, 0}},
    };
    quint32 seq = 10;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.status);
        ASSERT_TRUE(peer.setSubmitStatus(step.status, step.count));
        for (quint32 expected : step.answers) {
            const auto resp = client.request(SubmitSm, ++seq, submitBody("987", "Hi"));
            ASSERT_TRUE(resp);
            EXPECT_EQ(resp->id, SubmitSm | Resp);
            EXPECT_EQ(resp->seq, seq);
            EXPECT_EQ(resp->status, expected);
            // A rejected submit carries no message_id; an accepted one does.
            if (expected != 0) {
                EXPECT_TRUE(resp->body.isEmpty());
            } else {
                EXPECT_GT(resp->body.size(), 1);
            }
        }
    }
}

TEST_F(SmscPeerTest, UnansweredAndDelayedSubmits)
{
    SmscPeer peer;
    START_PEER(peer);
    Client client;
    ASSERT_TRUE(client.connectTo(peer.port()));
    const int session = sessionOf(peer, client);
    bind(client);

    ASSERT_TRUE(peer.setUnanswered({"submit_sm"}));
    client.write(pdu(SubmitSm, 2, submitBody("987", "Hi")));
    ASSERT_TRUE(waitFor(peer, "pdu", "submit_sm", 2, session)); // received, recorded
    const auto link = client.request(EnquireLink, 3);            // other requests still answered
    ASSERT_TRUE(link);
    EXPECT_EQ(link->id, EnquireLink | Resp);
    EXPECT_EQ(link->seq, 3u);

    ASSERT_TRUE(peer.setUnanswered({"*"}));
    client.write(pdu(EnquireLink, 4));
    ASSERT_TRUE(waitFor(peer, "pdu", "enquire_link", 4, session));
    EXPECT_FALSE(client.read(200)); // neither submit 2 nor enquire_link 4 was answered

    ASSERT_TRUE(peer.setUnanswered({}));
    ASSERT_TRUE(peer.setSubmitDelay(200));
    QElapsedTimer clock;
    clock.start();
    const auto late = client.request(SubmitSm, 5, submitBody("987", "Hi"));
    ASSERT_TRUE(late);
    EXPECT_EQ(late->seq, 5u);
    EXPECT_EQ(late->status, 0u);
    EXPECT_GE(clock.elapsed(), 190); // not answered before the delay
}

TEST_F(SmscPeerTest, ReassemblesPdusSplitAcrossWritesAndCutsCoalescedOnes)
{
    SmscPeer peer;
    START_PEER(peer);
    Client client;
    ASSERT_TRUE(client.connectTo(peer.port()));
    const int session = sessionOf(peer, client);

    const auto writeInTwo = [&client](const QByteArray &bytes, int cut) {
        client.write(bytes.left(cut));
        QThread::msleep(20); // let the first part arrive on its own
        client.write(bytes.mid(cut));
    };

    const QByteArray bindPdu = pdu(BindTransceiver, 1, bindBody("test", "pw"));
    writeInTwo(bindPdu, 6); // inside the header
    const auto bound = client.read();
    ASSERT_TRUE(bound);
    EXPECT_EQ(bound->id, BindTransceiver | Resp);
    EXPECT_EQ(bound->status, 0u);

    const QByteArray body = submitBody("987", "Hello");
    quint32 seq = 1;
    for (int cut : {1, 4, 15, 16, 24, int(16 + body.size()) - 1}) {
        SCOPED_TRACE(cut);
        const QByteArray submitPdu = pdu(SubmitSm, ++seq, body);
        writeInTwo(submitPdu, cut);
        const auto resp = client.read();
        ASSERT_TRUE(resp);
        EXPECT_EQ(resp->id, SubmitSm | Resp);
        EXPECT_EQ(resp->seq, seq);
        EXPECT_EQ(resp->status, 0u);
        const auto record = waitFor(peer, "pdu", "submit_sm", seq, session);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->value("raw_hex").toString(), hexOf(submitPdu));
    }

    // Three PDUs in one write are answered in order.
    client.write(pdu(EnquireLink, 100) + pdu(SubmitSm, 101, body) + pdu(EnquireLink, 102));
    const QList<QPair<quint32, quint32>> expected{
        {EnquireLink | Resp, 100}, {SubmitSm | Resp, 101}, {EnquireLink | Resp, 102}};
    for (const auto &[id, s] : expected) {
        const auto resp = client.read();
        ASSERT_TRUE(resp);
        EXPECT_EQ(resp->id, id);
        EXPECT_EQ(resp->seq, s);
    }
    ASSERT_TRUE(waitFor(peer, "pdu", "enquire_link", 102, session));
    EXPECT_EQ(peer.pdus("submit_sm").size(), 7); // each once
}

TEST_F(SmscPeerTest, AnswersRequestsItDoesNotTakeWithGenericNack)
{
    SmscPeer peer;
    START_PEER(peer);
    Client client;
    ASSERT_TRUE(client.connectTo(peer.port()));
    bind(client);

    const struct { quint32 id, seq, answerId, answerStatus; } cases[] = {
        {0x00000099, 5, GenericNack, 0x03},    // unknown command: ESME_RINVCMDID
        {0x00000103, 6, GenericNack, 0x03},    // data_sm is not taken
        {EnquireLink, 7, EnquireLink | Resp, 0},
        {Unbind, 8, Unbind | Resp, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        const auto resp = client.request(c.id, c.seq);
        ASSERT_TRUE(resp);
        EXPECT_EQ(resp->id, c.answerId);
        EXPECT_EQ(resp->status, c.answerStatus);
        EXPECT_EQ(resp->seq, c.seq);
        EXPECT_TRUE(resp->body.isEmpty());
    }
}

TEST_F(SmscPeerTest, ShortBodyIsRecordedAndUnframeableStreamClosed)
{
    SmscPeer peer;
    START_PEER(peer);
    Client client;
    ASSERT_TRUE(client.connectTo(peer.port()));
    const int session = sessionOf(peer, client);
    bind(client);

    // A submit_sm cut inside source_addr: recorded with a parse error, still answered.
    client.write(pdu(SubmitSm, 2, cstr("") + octets({1, 1}) + "123"));
    const auto record = waitFor(peer, "pdu", "submit_sm", 2, session);
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->value("parse_error").toString().isEmpty());
    const auto resp = client.read();
    ASSERT_TRUE(resp);
    EXPECT_EQ(resp->seq, 2u);

    // command_length 8 cannot be framed: an error event and the connection closed.
    client.write(u32(8) + u32(EnquireLink));
    EXPECT_TRUE(peer.waitForEvent([session](const QJsonObject &o) {
        return o.value("event") == QLatin1String("error") && o.value("session").toInt() == session;
    }));
    EXPECT_TRUE(client.waitForClosed());
}

TEST_F(SmscPeerTest, SendsEnquireLinkAndUnbindAndDropsTheChosenSession)
{
    SmscPeer peer;
    START_PEER(peer);

    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "close");
        Client first, second;
        ASSERT_TRUE(first.connectTo(peer.port()));
        const int firstSession = sessionOf(peer, first);
        bind(first);
        ASSERT_TRUE(second.connectTo(peer.port()));
        const int secondSession = sessionOf(peer, second);
        bind(second);

        // An explicit session reaches that one, not the latest bound.
        const int linkSeq = peer.sendEnquireLink(firstSession);
        ASSERT_GT(linkSeq, 0);
        const auto link = first.read();
        ASSERT_TRUE(link);
        EXPECT_EQ(link->id, EnquireLink);
        EXPECT_EQ(link->seq, quint32(linkSeq));
        first.write(pdu(EnquireLink | Resp, link->seq));
        EXPECT_TRUE(waitFor(peer, "pdu", "enquire_link_resp", link->seq, firstSession));

        // Without a session the latest bound one is meant.
        const int unbindSeq = peer.sendUnbind();
        ASSERT_GT(unbindSeq, 0);
        const auto unbind = second.read();
        ASSERT_TRUE(unbind);
        EXPECT_EQ(unbind->id, Unbind);
        EXPECT_EQ(unbind->seq, quint32(unbindSeq));
        second.write(pdu(Unbind | Resp, unbind->seq));
        EXPECT_TRUE(waitFor(peer, "pdu", "unbind_resp", unbind->seq, secondSession));

        ASSERT_TRUE(peer.dropSession(firstSession, reset));
        EXPECT_TRUE(first.waitForClosed());
        EXPECT_TRUE(peer.waitForEvent([&](const QJsonObject &o) {
            return o.value("event") == QLatin1String("closed")
                && o.value("session").toInt() == firstSession;
        }));
        EXPECT_FALSE(peer.command({{"cmd", "enquire_link"}, {"session", firstSession}})
                         .value("ok").toBool());
        ASSERT_TRUE(peer.dropSession(secondSession, reset));
        EXPECT_TRUE(second.waitForClosed());
    }
    const QJsonObject refused = peer.command({{"cmd", "no_such_command"}});
    EXPECT_FALSE(refused.value("ok").toBool());
    EXPECT_FALSE(refused.value("error").toString().isEmpty());
}

} // namespace
