// Cross-check of the codec against an independent implementation, the npm
// package node-pdu (installed by scripts/setup.sh into testing/nodepdu).

#include "modem/PDUToString.h"
#include "modem/StringToPDU.h"
#include "testing/MissingPart.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

const QString Folder = QStringLiteral(QOVA_NODEPDU_DIR);
const QString Number = QStringLiteral("15551234567");

struct SubmitCase {
    QString text;
    int coding;
    int ref, total, seq;
};

const QList<SubmitCase> Submits{
    {QStringLiteral("hello"), 0, 0, 0, 0},
    {QStringLiteral("Price: 5\u20AC [ok] {x} ~|^\\ @\u00A3$\u00A5\u00E8\u00E9\u00F9\u00EC\u00F2\u00C7\u00C5\u0394_\u03A6\u00C6\u00DF"), 0, 0, 0, 0},
    {QStringLiteral("1234567"), 0, 0, 0, 0},
    {QStringLiteral("part two of three \u20AC"), 0, 200, 3, 2},
    {QStringLiteral("\u041F\u0440\u0438\u0432\u0435\u0442 \u043C\u0438\u0440"), 8, 0, 0, 0},
    {QStringLiteral("\u65E5\u672C\u8A9E \U0001F600 smile"), 8, 0, 0, 0},
    {QStringLiteral("\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC"), 8, 17, 2, 1},
    {QStringLiteral("flash \u00FC"), 24, 0, 0, 0},
};

const QStringList Delivers{
    QStringLiteral("hello"),
    QStringLiteral("Price: 5\u20AC [ok] {x} ~|^\\"),
    QStringLiteral("1234567"),
    QStringLiteral("\u041F\u0440\u0438\u0432\u0435\u0442 \u043C\u0438\u0440"),
    QStringLiteral("\u65E5\u672C\u8A9E \U0001F600"),
    QString(170, u'x'),                           // two 7-bit parts
    QString(75, QChar(u'\u0416')),                // two UCS-2 parts
};

class NodePduTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_node = QStandardPaths::findExecutable(QStringLiteral("node"));
        if (m_node.isEmpty())
            QOVA_MISSING_PART("node is not installed (scripts/setup.sh installs it)");
        if (!QFile::exists(Folder + QStringLiteral("/node_modules/node-pdu/package.json")))
            QOVA_MISSING_PART("node-pdu is not installed in testing/nodepdu (scripts/setup.sh runs npm ci)");
    }

    QJsonObject run(const QJsonObject &request)
    {
        QProcess node;
        node.setWorkingDirectory(Folder);
        node.start(m_node, {Folder + QStringLiteral("/crosscheck.js")});
        EXPECT_TRUE(node.waitForStarted(10000));
        node.write(QJsonDocument(request).toJson(QJsonDocument::Compact));
        node.closeWriteChannel();
        EXPECT_TRUE(node.waitForFinished(20000));
        EXPECT_EQ(node.exitCode(), 0) << node.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(node.readAllStandardOutput()).object();
    }

    QString m_node;
};

TEST_F(NodePduTest, ItReadsOurSubmitPdus)
{
    QJsonArray pdus;
    for (const SubmitCase &c : Submits) {
        const QString pdu = StringToPDU().Convert(c.text, Number, QString(), int16_t(c.ref), int16_t(c.total),
                                                  int16_t(c.seq), c.coding);
        ASSERT_FALSE(pdu.isEmpty()) << c.text.toStdString();
        pdus.append(pdu);
    }
    const QJsonArray results = run({{QStringLiteral("submits"), pdus}}).value(QStringLiteral("submits")).toArray();
    ASSERT_EQ(results.size(), Submits.size());
    for (qsizetype i = 0; i < Submits.size(); ++i) {
        const SubmitCase &c = Submits.at(i);
        const QJsonObject r = results.at(i).toObject();
        ASSERT_FALSE(r.contains(QStringLiteral("error"))) << r.value(QStringLiteral("error")).toString().toStdString();
        EXPECT_EQ(r.value(QStringLiteral("text")).toString(), c.text) << i;
        EXPECT_EQ(r.value(QStringLiteral("number")).toString(), Number) << i;
        EXPECT_EQ(r.value(QStringLiteral("dcs")).toInt(), c.coding) << i;
        const QJsonValue header = r.value(QStringLiteral("parts")).toArray().at(0);
        if (c.ref > 0) {
            EXPECT_EQ(header[QStringLiteral("ref")].toInt(), c.ref) << i;
            EXPECT_EQ(header[QStringLiteral("total")].toInt(), c.total) << i;
            EXPECT_EQ(header[QStringLiteral("seq")].toInt(), c.seq) << i;
        } else {
            EXPECT_TRUE(header.isNull()) << i;
        }
    }
}

TEST_F(NodePduTest, WeReadItsDeliverPdus)
{
    QJsonArray requests;
    for (const QString &text : Delivers)
        requests.append(QJsonObject{{QStringLiteral("number"), Number}, {QStringLiteral("text"), text}});
    const QJsonArray results = run({{QStringLiteral("delivers"), requests}}).value(QStringLiteral("delivers")).toArray();
    ASSERT_EQ(results.size(), Delivers.size());
    PDUToString decoder;
    for (qsizetype i = 0; i < Delivers.size(); ++i) {
        const QJsonArray parts = results.at(i).toArray();
        ASSERT_FALSE(parts.isEmpty());
        QString text;
        int ref = -1;
        for (qsizetype p = 0; p < parts.size(); ++p) {
            const SMS_DELIVER r = decoder.Convert(parts.at(p).toString());
            ASSERT_TRUE(decoder.decodable()) << parts.at(p).toString().toStdString();
            EXPECT_EQ(r.SenderNumber, Number);
            text += r.UserData;
            if (parts.size() > 1) {
                EXPECT_EQ(decoder.UDH_total_segments(), parts.size());
                EXPECT_EQ(decoder.UDH_segment_seqnum(), p + 1);
                if (ref >= 0) {
                    EXPECT_EQ(decoder.UDH_msg_ref_num(), ref);
                }
                ref = decoder.UDH_msg_ref_num();
            } else {
                EXPECT_EQ(decoder.UDH_msg_ref_num(), 0);
                EXPECT_EQ(decoder.UDH_total_segments(), 1);
            }
        }
        EXPECT_EQ(text, Delivers.at(i)) << i;
    }
}

} // namespace
