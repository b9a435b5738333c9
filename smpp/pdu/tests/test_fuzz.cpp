// Deterministic mutations of valid PDUs into every reader: each case must end
// in a result or a reported failure, never a crash, a hang or a read past the
// text. QOVA_FUZZ_ROUNDS raises the number of random rounds for longer runs.

#include "SinkRecorder.h"

#include "smpp/pdu/CPDUBindRespGeneric.h"
#include "smpp/pdu/CPDUDeliverSM.h"
#include "smpp/pdu/CPDUHeader.h"
#include "smpp/pdu/CPDUSubmitSMResp.h"
#include "smpp/pdu/CTLV.h"
#include "smpp/pdu/ReceiptParser.h"

#include <gtest/gtest.h>

#include <random>

namespace {

const QStringList kSeeds = {
    // deliver_sm with a concatenation header, payload-only, UCS-2, receipt, receipt TLVs
    QStringLiteral("000000340000000500000000000000070001013938370001013132333435004000000000000000000B0500032A030268656C6C6F"),
    QStringLiteral("00000032000000050000000000000008000101393837000101313233343500000000000000000000000424000568656C6C6F"),
    QStringLiteral("0000002D0000000500000000000000090001013938370001013132333435000000000000000008000400480069"),
    QStringLiteral("0000003C000000050000000000000001000101393837000101313233343500400000000000000000000424000B0500030102016162636465"
                   "0427000102001E000441424300042300030300011401000201020210000134"),
    QStringLiteral("0000001A800000020000000000000001534D5343000210000134"),
    QStringLiteral("0000001480000004000000000000000131323300"),
};

const QString kReceipt = QStringLiteral(
    "id:ab12 sub:001 dlvrd:001 submit date:2401311405 done date:2401311406 stat:DELIVRD err:000 text:Hello");

const QString kDigits = QStringLiteral("0123456789ABCDEF");

void readEverywhere(const QString &text)
{
    SinkRecorder sink;
    bool ok = false;
    CPDUHeader header;
    const QString body = header.LoadMessage(text, &ok);
    CPDUDeliverSM deliver;
    const QString rest = deliver.LoadMessage(body, &ok);
    EXPECT_LE(rest.size(), body.size());
    deliver.toString();
    CPDUBindRespGeneric bindResp;
    bindResp.LoadMessage(body, &ok);
    CPDUSubmitSMResp submitResp;
    submitResp.LoadMessage(body, &ok);
    CTLV tlv;
    QString tlvText = body;
    for (int guard = 0; !tlvText.isEmpty() && guard < 1000; ++guard) {
        const QString next = tlv.LoadMessage(tlvText, 8, &ok);
        ASSERT_LT(next.size(), tlvText.size()); // every call takes something or ends
        tlvText = next;
    }
    for (const QString &line : sink.texts)
        EXPECT_TRUE(line.startsWith(QStringLiteral("Error occured. Sub: "))) << line.toStdString();
}

int rounds()
{
    const int fromEnv = qEnvironmentVariableIntValue("QOVA_FUZZ_ROUNDS");
    return fromEnv > 0 ? fromEnv : 300;
}

} // namespace

TEST(DecoderFuzz, EveryTruncation)
{
    for (const QString &seed : kSeeds) {
        for (qsizetype n = 0; n <= seed.size(); ++n)
            readEverywhere(seed.left(n));
    }
}

TEST(DecoderFuzz, TrailingOctetsAndStructuredBreakage)
{
    for (const QString &seed : kSeeds) {
        readEverywhere(seed + QStringLiteral("00"));
        readEverywhere(seed + QStringLiteral("FFFFFFFF"));
        readEverywhere(seed + QStringLiteral("0427FFFF01"));    // TLV length past the end
        readEverywhere(seed + QStringLiteral("0204000811223344556677889")); // integer over 4 octets
        QString noNul = seed;
        noNul.replace(QStringLiteral("00"), QStringLiteral("11"));
        readEverywhere(noNul);                                   // C-Octets without NUL
        for (qsizetype at = 32; at + 2 <= seed.size(); at += 2) {
            QString big = seed;
            big.replace(at, 2, QStringLiteral("FF"));            // any length field at its maximum
            readEverywhere(big);
            QString bad = seed;
            bad.replace(at, 1, QStringLiteral("G"));             // a non-hex digit
            readEverywhere(bad);
        }
    }
}

TEST(DecoderFuzz, RandomFlips)
{
    std::mt19937 random(20240131);
    const int n = rounds();
    for (int round = 0; round < n; ++round) {
        QString text = kSeeds.at(int(random() % kSeeds.size()));
        const int flips = 1 + int(random() % 6);
        for (int i = 0; i < flips && !text.isEmpty(); ++i) {
            const qsizetype at = qsizetype(random() % text.size());
            switch (random() % 3) {
            case 0: text[at] = kDigits.at(int(random() % 16)); break;
            case 1: text.remove(at, 1 + qsizetype(random() % 4)); break;
            default: text.insert(at, kDigits.at(int(random() % 16))); break;
            }
        }
        readEverywhere(text);
    }
}

TEST(DecoderFuzz, Receipts)
{
    std::mt19937 random(7);
    const QDateTime now(QDate(2025, 1, 1), QTime(0, 0));
    for (qsizetype n = 0; n <= kReceipt.size(); ++n) {
        SinkRecorder sink;
        ParseReceipt(kReceipt.left(n), now);
    }
    const int n = rounds();
    for (int round = 0; round < n; ++round) {
        SinkRecorder sink;
        QString text = kReceipt;
        for (int i = 0; i < 4; ++i) {
            const qsizetype at = qsizetype(random() % text.size());
            text[at] = QChar(char16_t(random() % 128));
        }
        const auto r = ParseReceipt(text, now);
        EXPECT_TRUE(r.has_value() || sink.texts.size() == 1);
    }
}
