// Cross-check against the npm `smpp` package, an independent SMPP 3.4
// implementation: it decodes what we encode, and we decode what it encodes.
// One Node process answers a whole batch of cases.

#include "SinkRecorder.h"

#include "smpp/pdu/CHelper.h"
#include "smpp/pdu/CPDUBindGeneric.h"
#include "smpp/pdu/CPDUBindRespGeneric.h"
#include "smpp/pdu/CPDUDeliverSM.h"
#include "smpp/pdu/CPDUDeliverSMResp.h"
#include "smpp/pdu/CPDUEnquireLink.h"
#include "smpp/pdu/CPDUEnquireLinkResp.h"
#include "smpp/pdu/CPDUGenericNACK.h"
#include "smpp/pdu/CPDUHeader.h"
#include "smpp/pdu/CPDUSubmitSM.h"
#include "smpp/pdu/CPDUSubmitSMResp.h"
#include "smpp/pdu/CPDUUnbind.h"
#include "smpp/pdu/CPDUUnbindResp.h"
#include "smpp/pdu/ReceiptParser.h"
#include "testing/MissingPart.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

inline void PrintTo(const QJsonValue &v, std::ostream *os)
{
    *os << QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).toStdString();
}

namespace {

// Runs the package over the requests; empty when Node cannot start.
std::optional<QList<QJsonObject>> askPeer(const QList<QJsonObject> &requests)
{
    QProcess node;
    node.start(QStringLiteral("node"), {QStringLiteral(QOVA_PEER_SCRIPT), QStringLiteral(QOVA_SMPP_NODE_DIR)});
    if (!node.waitForStarted(10000))
        return std::nullopt;
    for (const QJsonObject &r : requests)
        node.write(QJsonDocument(r).toJson(QJsonDocument::Compact) + '\n');
    node.closeWriteChannel();
    node.waitForFinished(30000);
    QList<QJsonObject> answers;
    for (const QByteArray &line : node.readAllStandardOutput().split('\n')) {
        if (!line.trimmed().isEmpty())
            answers << QJsonDocument::fromJson(line).object();
    }
    return answers;
}

QJsonObject decodeRequest(const QString &hex)
{
    return QJsonObject{{QStringLiteral("op"), QStringLiteral("decode")}, {QStringLiteral("hex"), hex}};
}

QJsonObject encodeRequest(const char *command, const QJsonObject &fields)
{
    return QJsonObject{{QStringLiteral("op"), QStringLiteral("encode")},
                       {QStringLiteral("command"), QLatin1String(command)},
                       {QStringLiteral("fields"), fields}};
}

QJsonObject hexValue(const char *hex) { return QJsonObject{{QStringLiteral("hex"), QLatin1String(hex)}}; }

QString withHeader(PDU_NAME id, int32_t seq, const QString &body)
{
    CPDUHeader h;
    h.setCommand_id(id);
    h.setSequence_number(seq);
    h.setCommand_length(int16_t(16 + body.size() / 2));
    return h.toString() + body;
}

template <typename Pdu>
QString headerOnly(PDU_NAME id, int32_t seq, ESME status = ESME::ESME_ROK)
{
    Pdu pdu;
    pdu.setCommand_id(id);
    pdu.setCommand_status(status);
    pdu.setSequence_number(seq);
    pdu.setCommand_length(int16_t(pdu.EncodedOctetLength()));
    return pdu.toString();
}

QString submit(NumericPlanIndicators src, NumericPlanIndicators dst, DataCodingTypes coding,
               const CPDUSubmitSM::MessageText &text, int32_t useTlv, int32_t ref, int32_t seq)
{
    CPDUSubmitSM pdu;
    pdu.CreateMessage(NumberTons::tonInternational, src, QStringLiteral("12345"), NumberTons::tonNational, dst,
                      QStringLiteral("987"), Priority::Level1, QString(), RegisteredDelivery::AckRequired,
                      coding, 0, text, useTlv, ref, ref > 0 ? 3 : 0, ref > 0 ? 2 : 0);
    return withHeader(PDU_NAME::SUBMIT_SM, seq, pdu.toString());
}

struct Expect {
    QString hex;
    QJsonObject fields; // what the package must report
};

} // namespace

TEST(PeerCrossCheck, PackageDecodesWhatWeEncode)
{
    QList<Expect> cases;
    auto bind = [&](PDU_NAME id, const char *command, NumericPlanIndicators npi, int wireNpi) {
        CPDUBindGeneric b;
        b.CreateMessage(QStringLiteral("abc"), QStringLiteral("pw"), QStringLiteral("VMA"),
                        InterfaceVersions::SMPP34, NumberTons::tonInternational, npi, QStringLiteral("^1"));
        cases << Expect{withHeader(id, 1, b.toString()),
                        {{"command", QLatin1String(command)}, {"system_id", "abc"}, {"password", "pw"},
                         {"system_type", "VMA"}, {"interface_version", 0x34}, {"addr_ton", 1},
                         {"addr_npi", wireNpi}, {"address_range", "^1"}, {"sequence_number", 1}}};
    };
    bind(PDU_NAME::BIND_TRANSMITTER, "bind_transmitter", NumericPlanIndicators::npiISDN, 1);
    bind(PDU_NAME::BIND_RECEIVER, "bind_receiver", NumericPlanIndicators::npiERMES, 0x0A);
    bind(PDU_NAME::BIND_TRANSCEIVER, "bind_transceiver", NumericPlanIndicators::npiWAPClientId, 0x12);

    auto sm = [&](const QString &hex, int srcNpi, int dstNpi, int esm, int coding, const char *shortHex,
                  const char *payloadHex) {
        QJsonObject f{{"command", "submit_sm"}, {"source_addr", "12345"}, {"destination_addr", "987"},
                      {"source_addr_ton", 1}, {"dest_addr_ton", 2}, {"source_addr_npi", srcNpi},
                      {"dest_addr_npi", dstNpi}, {"esm_class", esm}, {"priority_flag", 1},
                      {"registered_delivery", 1}, {"replace_if_present_flag", 0}, {"data_coding", coding},
                      {"short_message", hexValue(shortHex)}};
        if (payloadHex)
            f.insert("message_payload", hexValue(payloadHex));
        cases << Expect{hex, f};
    };
    using N = NumericPlanIndicators;
    using D = DataCodingTypes;
    const QByteArray ucs2 = CHelper::CreateUnicodeString(QString::fromUtf8("A@\u0424"));
    sm(submit(N::npiISDN, N::npiISDN, D::SMSCDefaultAlphabet, QStringLiteral("Hi {x}"), 0, 0, 2), 1, 1, 0, 0,
       "4869201B28781B29", nullptr);
    sm(submit(N::npiERMES, N::npiInternet, D::SMSCDefaultAlphabet, QStringLiteral("abc"), 0, 7, 3), 0x0A, 0x0E,
       0x40, 0, "050003070302616263", nullptr);
    sm(submit(N::npiWAPClientId, N::npiISDN, D::SMSCDefaultAlphabet, QStringLiteral("abc@"), 1, 0, 4), 0x12, 1, 0,
       0, "", "61626340");
    sm(submit(N::npiISDN, N::npiISDN, D::UCS2, ucs2, 0, 0, 5), 1, 1, 0, 8, "004100400424", nullptr);
    sm(submit(N::npiISDN, N::npiISDN, D::GSMFlashSMS, ucs2, 0, 0, 6), 1, 1, 0, 24, "004100400424", nullptr);

    auto plain = [&](const QString &hex, const char *command, int seq, int status = 0) {
        cases << Expect{hex, {{"command", QLatin1String(command)}, {"sequence_number", seq},
                              {"command_status", status}, {"command_length", int(hex.size() / 2)}}};
    };
    plain(headerOnly<CPDUEnquireLink>(PDU_NAME::ENQUIRE_LINK, 7), "enquire_link", 7);
    plain(headerOnly<CPDUUnbind>(PDU_NAME::UNBIND, 8), "unbind", 8);
    plain(headerOnly<CPDUGenericNACK>(PDU_NAME::GENERIC_NACK, 9, ESME::ESME_RINVCMDID), "generic_nack", 9, 3);
    plain(headerOnly<CPDUEnquireLinkResp>(PDU_NAME::ENQUIRE_LINK_RESP, 10), "enquire_link_resp", 10);
    plain(headerOnly<CPDUUnbindResp>(PDU_NAME::UNBIND_RESP, 11), "unbind_resp", 11);
    CPDUDeliverSMResp dresp;
    dresp.setCommand_id(PDU_NAME::DELIVER_SM_RESP);
    dresp.setSequence_number(42);
    dresp.setMessage_id(QStringLiteral("ignored"));
    dresp.setCommand_length(int16_t(dresp.EncodedOctetLength()));
    cases << Expect{dresp.toString(), {{"command", "deliver_sm_resp"}, {"sequence_number", 42}, {"message_id", ""}}};

    QList<QJsonObject> requests;
    for (const Expect &c : cases)
        requests << decodeRequest(c.hex);
    const auto answers = askPeer(requests);
    if (!answers)
        QOVA_MISSING_PART("node could not be started; the npm smpp package cross-check needs Node.js");
    ASSERT_EQ(answers->size(), cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const QJsonObject &a = answers->at(i);
        ASSERT_TRUE(a.value("ok").toBool()) << a.value("error").toString().toStdString();
        const QJsonObject got = a.value("fields").toObject();
        EXPECT_EQ(got.value("command_length").toInt(), int(cases[i].hex.size() / 2)) << cases[i].hex.toStdString();
        for (auto it = cases[i].fields.begin(); it != cases[i].fields.end(); ++it)
            EXPECT_EQ(got.value(it.key()), it.value()) << it.key().toStdString() << " in " << cases[i].hex.toStdString();
    }
}

TEST(PeerCrossCheck, WeDecodeWhatThePackageEncodes)
{
    const QJsonObject mo{{"sequence_number", 7}, {"source_addr_ton", 1}, {"source_addr_npi", 0x0E},
                         {"source_addr", "987"}, {"dest_addr_ton", 1}, {"dest_addr_npi", 1},
                         {"destination_addr", "12345"}};
    auto with = [](QJsonObject o, const QJsonObject &more) {
        for (auto it = more.begin(); it != more.end(); ++it)
            o.insert(it.key(), it.value());
        return o;
    };
    const QList<QJsonObject> requests = {
        encodeRequest("deliver_sm", with(mo, {{"short_message", hexValue("68656C6C6F")}})),
        encodeRequest("deliver_sm", with(mo, {{"esm_class", 0x40}, {"short_message", hexValue("0500032A030268656C6C6F")}})),
        encodeRequest("deliver_sm", with(mo, {{"message_payload", hexValue("68656C6C6F")}})),
        encodeRequest("deliver_sm", with(mo, {{"data_coding", 8}, {"short_message", hexValue("004800690424")}})),
        encodeRequest("deliver_sm", with(mo, {{"esm_class", 4},
                                              {"short_message", hexValue("69643A616231322073746174")}, // "id:ab12 stat"
                                              {"billing_identification", hexValue("0102")},
                                              {"receipted_message_id", "ab12"}, {"message_state", 2}})),
        encodeRequest("bind_transceiver_resp", {{"sequence_number", 1}, {"system_id", "SMSC"}, {"sc_interface_version", 0x34}}),
        encodeRequest("bind_transceiver_resp", {{"sequence_number", 2}, {"system_id", "SMSC"}}),
        encodeRequest("submit_sm_resp", {{"sequence_number", 3}, {"message_id", "4f2a"}}),
        encodeRequest("generic_nack", {{"sequence_number", 4}, {"command_status", 3}}),
        encodeRequest("unbind", {{"sequence_number", 5}}),
        encodeRequest("enquire_link", {{"sequence_number", 6}}),
    };
    const auto answers = askPeer(requests);
    if (!answers)
        QOVA_MISSING_PART("node could not be started; the npm smpp package cross-check needs Node.js");
    ASSERT_EQ(answers->size(), requests.size());
    QStringList hex;
    for (const QJsonObject &a : *answers) {
        ASSERT_TRUE(a.value("ok").toBool()) << a.value("error").toString().toStdString();
        hex << a.value("hex").toString();
    }

    SinkRecorder sink;
    struct Deliver {
        CPDUHeader header;
        CPDUDeliverSM body;
        bool ok = false;
        QString rest;
        explicit Deliver(const QString &pdu) { rest = body.LoadMessage(header.LoadMessage(pdu), &ok); }
    };
    Deliver plain(hex[0]);
    ASSERT_TRUE(plain.ok);
    EXPECT_EQ(plain.header.command_id(), PDU_NAME::DELIVER_SM);
    EXPECT_EQ(plain.header.sequence_number(), 7);
    EXPECT_EQ(plain.body.source_addr(), QStringLiteral("987"));
    EXPECT_EQ(plain.body.source_addr_npi(), NumericPlanIndicators::npiInternet);
    EXPECT_EQ(plain.body.dest_addresses(), QStringLiteral("12345"));
    EXPECT_EQ(plain.body.short_message(), QByteArray("hello"));

    Deliver udh(hex[1]);
    ASSERT_TRUE(udh.ok);
    EXPECT_EQ(udh.body.short_message(), QByteArray("hello"));
    EXPECT_EQ(udh.body.concat_msg_ref_num(), 42);
    EXPECT_EQ(udh.body.concat_total_segments(), 3);
    EXPECT_EQ(udh.body.concat_segment_seqnum(), 2);

    Deliver payload(hex[2]);
    ASSERT_TRUE(payload.ok);
    EXPECT_TRUE(payload.body.short_message().isEmpty());
    EXPECT_EQ(payload.body.PDUDeliverSM_TLV().message_payload().Value(), CTLV::TLVValue(QStringLiteral("hello")));

    Deliver ucs2(hex[3]);
    ASSERT_TRUE(ucs2.ok);
    EXPECT_EQ(ucs2.body.short_message(), QByteArray("\x00\x48\x00\x69\x04\x24", 6));

    Deliver receipt(hex[4]);
    ASSERT_TRUE(receipt.ok);
    EXPECT_EQ(receipt.rest, QString());
    EXPECT_EQ(receipt.body.message_type(), ESMCLASS_SMSCESME_MessageType::DeliveryReceipt);
    EXPECT_EQ(receipt.body.PDUDeliverSM_TLV().receipted_message_id().Value(), CTLV::TLVValue(QByteArray("ab12")));
    EXPECT_EQ(receipt.body.PDUDeliverSM_TLV().message_state().Value(), CTLV::TLVValue(int32_t(2)));

    for (int i : {5, 6}) {
        CPDUHeader h;
        CPDUBindRespGeneric resp;
        bool ok = false;
        resp.LoadMessage(h.LoadMessage(hex[i]), &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(h.command_id(), PDU_NAME::BIND_TRANSCEIVER_RESP);
        EXPECT_EQ(resp.system_id(), QStringLiteral("SMSC"));
        EXPECT_EQ(int32_t(resp.PDUBindRespGeneric_TLV().sc_interface_version()), i == 5 ? 52 : 0);
    }

    CPDUHeader sh;
    CPDUSubmitSMResp sresp;
    sresp.LoadMessage(sh.LoadMessage(hex[7]));
    EXPECT_EQ(sh.command_id(), PDU_NAME::SUBMIT_SM_RESP);
    EXPECT_EQ(sh.sequence_number(), 3);
    EXPECT_EQ(sresp.message_id(), QStringLiteral("4f2a"));

    struct Plain { int index; PDU_NAME id; int32_t seq; int32_t status; };
    for (const Plain &p : {Plain{8, PDU_NAME::GENERIC_NACK, 4, 3}, Plain{9, PDU_NAME::UNBIND, 5, 0},
                           Plain{10, PDU_NAME::ENQUIRE_LINK, 6, 0}}) {
        CPDUHeader h;
        bool ok = false;
        EXPECT_EQ(h.LoadMessage(hex[p.index], &ok), QString());
        EXPECT_TRUE(ok);
        EXPECT_EQ(h.command_id(), p.id);
        EXPECT_EQ(h.command_length(), 16);
        EXPECT_EQ(h.sequence_number(), p.seq);
        EXPECT_EQ(int32_t(h.command_status()), p.status);
    }
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join(u'\n').toStdString();
}
