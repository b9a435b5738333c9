// Received messages stored in groups of one transaction: each deliver_sm is
// answered only after the commit that holds its message, and a connection
// killed inside a group loses nothing and stores nothing twice.

#include "platform/db/DbConnection.h"
#include "testing/smsc/SmscPeer.h"
#include "workers/common/ReceivedMessageStore.h"
#include "workers/smpp/CService.h"
#include "workers/smpp/tests/SmppWorkerFixture.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int Messages = 300; // every third one in three parts
constexpr int LongEvery = 3;
constexpr int Pdus = Messages + (Messages / LongEvery) * 2;

double wallMs()
{
    using namespace std::chrono;
    return double(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count()) / 1000.0;
}

QList<qint64> tokensOf(const QString &text)
{
    static const QRegularExpression token(QStringLiteral("#(\\d+)#"));
    QList<qint64> tokens;
    for (auto m = token.globalMatch(text); m.hasNext();)
        tokens << m.next().captured(1).toLongLong();
    return tokens;
}

class SmppReceiveGroups : public SmppWorkerFixture
{
protected:
    // The peer's flood of Messages messages; its answer time per deliver_sm
    // (NaN: none with status 0), or empty when it did not end well.
    std::vector<double> flood(QJsonObject *done = nullptr)
    {
        const QString answersFile = answersDir.filePath(QStringLiteral("answers"));
        const qsizetype from = peer.eventCount();
        const QJsonObject ack = peer.command({{"cmd", "flood"},
                                              {"count", Messages},
                                              {"long_every", LongEvery},
                                              {"fields", QJsonObject{{"source_addr", "4917000"}, {"destination_addr", "1234"}}},
                                              {"window", 100},
                                              {"answers_file", answersFile}});
        EXPECT_TRUE(ack.value("ok").toBool()) << ack.value("error").toString().toStdString();
        const auto end = peer.waitForEvent([](const QJsonObject &e) { return e.value("event") == "flood_done"; },
                                           60000, from);
        if (!end || !end->value("ok").toBool()) {
            ADD_FAILURE() << "the flood did not end well";
            return {};
        }
        if (done)
            *done = *end;
        QFile in(answersFile);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray raw = in.readAll();
        std::vector<double> answers(Pdus);
        EXPECT_EQ(raw.size(), qsizetype(Pdus * sizeof(double)));
        std::memcpy(answers.data(), raw.constData(), std::min<size_t>(raw.size(), Pdus * sizeof(double)));
        return answers;
    }

    // Each deliver_sm's token as often as it is in the stored messages, and
    // every stored message's part count.
    void expectEveryMessageStoredOnce(int account)
    {
        QSqlQuery q = db->exec(QStringLiteral("SELECT MESSAGE_TEXT, MSG_ALLRECVD, MSG_TOTAL_SEQ FROM SMS_MESSAGE_POOL_IN "
                                              "WHERE ACCOUNT_ID = %1").arg(account));
        std::vector<int> seen(Pdus, 0);
        int rows = 0;
        while (q.next()) {
            ++rows;
            const QList<qint64> tokens = tokensOf(q.value(0).toString());
            EXPECT_EQ(q.value(1).toInt(), 1);
            EXPECT_EQ(tokens.size(), q.value(2).toInt()) << q.value(0).toString().toStdString();
            for (qint64 t : tokens)
                if (t >= 0 && t < Pdus)
                    ++seen[t];
        }
        EXPECT_EQ(rows, Messages);
        for (int i = 0; i < Pdus; ++i)
            EXPECT_EQ(seen[i], 1) << "deliver_sm " << i;
    }

    QTemporaryDir answersDir;
};

// After each group's commit (before its answers can go), the tokens now
// committed are stamped from a connection of the test's own; every answer
// must come after the stamp of its token, a part's included while it waits
// in the staging table.
TEST_F(SmppReceiveGroups, NoAnswerLeavesBeforeTheCommitOfItsMessage)
{
    const int acc = addAccount();
    auto worker = start(acc);
    ASSERT_TRUE(worker->receivedStore());
    DbConnection reader;
    ASSERT_TRUE(reader.open(db->connectionString())) << reader.lastError().toStdString();
    std::vector<double> committedAt(Pdus, std::nan(""));
    int groups = 0;
    worker->receivedStore()->setGroupHook([&](qsizetype written) {
        if (written != -1)
            return;
        ++groups;
        const double now = wallMs();
        for (const QString &sql : {QStringLiteral("SELECT MESSAGE_TEXT FROM SMS_MESSAGE_POOL_IN WHERE ACCOUNT_ID = ?"),
                                   QStringLiteral("SELECT MESSAGE_TEXT FROM SMS_MESSAGE_PARTS_IN WHERE ACCOUNT_ID = ?")}) {
            auto rows = reader.query(sql, {acc});
            ASSERT_TRUE(rows) << reader.lastError().toStdString();
            for (; !rows->isEof(); rows->moveNext())
                for (qint64 t : tokensOf(rows->value(0).toString()))
                    if (t >= 0 && t < Pdus && std::isnan(committedAt[t]))
                        committedAt[t] = now;
        }
    });

    QJsonObject done;
    const std::vector<double> answers = flood(&done);
    ASSERT_EQ(answers.size(), size_t(Pdus));
    EXPECT_EQ(done.value("refused").toInt(), 0);
    EXPECT_LT(groups, Pdus); // messages were grouped
    for (int i = 0; i < Pdus; ++i) {
        SCOPED_TRACE(i);
        ASSERT_FALSE(std::isnan(committedAt[i])); // stored by a group
        ASSERT_FALSE(std::isnan(answers[i]));
        EXPECT_GT(answers[i], committedAt[i]);
    }
    worker->receivedStore()->setGroupHook({});
    expectEveryMessageStoredOnce(acc);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_PARTS_IN WHERE ACCOUNT_ID = ? AND COMPLETED = 0"), {acc}), 0);
    worker->StopSMPP();
}

// The worker's connection is KILLed after the first statement of a group:
// the group's deliver_sm are answered ESME_RX_T_APPN (nothing of it stayed),
// the peer delivers them again, and once the database is back every message
// is stored exactly once.
TEST_F(SmppReceiveGroups, ConnectionKilledInsideAGroupStoresEveryMessageOnce)
{
    const int acc = addAccount();
    auto worker = start(acc);
    WorkerDatabase &wdb = worker->database();
    qint64 connectionId = -1;
    {
        const auto id = wdb.queryText(QStringLiteral("SELECT CONNECTION_ID()"));
        ASSERT_TRUE(id && !id->isEmpty());
        connectionId = id->value(0).toLongLong();
    }
    int groups = 0;
    bool killed = false;
    worker->receivedStore()->setGroupHook([&](qsizetype written) {
        if (written == -1) {
            ++groups;
            return;
        }
        if (killed || groups < 2)
            return;
        DbConnection admin;
        ASSERT_TRUE(admin.open(db->connectionString())) << admin.lastError().toStdString();
        EXPECT_TRUE(admin.execute(QStringLiteral("KILL CONNECTION %1").arg(connectionId))); // KILL takes no bound value
        killed = true;
    });
    // The outage ends at the test's word, once the peer was refused meanwhile.
    QObject::connect(&wdb, &WorkerDatabase::outageBegan, &wdb, [&] {
        QMetaObject::invokeMethod(&wdb, [&] { wdb.tryReopen(); }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);

    QJsonObject done;
    const std::vector<double> answers = flood(&done);
    ASSERT_EQ(answers.size(), size_t(Pdus));
    EXPECT_TRUE(killed);
    EXPECT_FALSE(wdb.inOutage());
    EXPECT_GT(done.value("refused").toInt(), 0); // the killed group's
    for (int i = 0; i < Pdus; ++i)
        EXPECT_FALSE(std::isnan(answers[i])) << "deliver_sm " << i; // answered 0 in the end
    worker->receivedStore()->setGroupHook({});
    expectEveryMessageStoredOnce(acc);
    worker->StopSMPP();
}

} // namespace
