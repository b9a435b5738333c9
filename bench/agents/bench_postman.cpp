// Postings per second through CManager::PostMessage on the test MariaDB
// server: a keyword processor's posting manager on a hosted thread ("I") and
// an outside program's ("O"), each posting one message at a time. Needs
// QOVA_TEST_DB (or QOVA_DB_HOST and the others).
#include "agents/postman/CManager.h"
#include "agents/postman/PostmanHost.h"
#include "testing/db/TestDatabase.h"
#include "testing/plugins/AgentTestEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <thread>

namespace {

constexpr int Postings = 10000;

struct Outcome {
    bool ready = false;
    int posted = 0;
    double seconds = 0;
};

// Posts Postings short messages through an initialised manager, timed.
void post(CManager &postman, const QString &source, Outcome &out)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Postings; ++i) {
        if (postman.PostMessage(QStringLiteral("447700900%1").arg(i % 1000, 3, 10, QLatin1Char('0')),
                                QStringLiteral("Balance %1: 12.50").arg(i), source) == 1)
            ++out.posted;
    }
    out.seconds = double(timer.nsecsElapsed()) / 1e9;
}

bool report(const char *what, const Outcome &out, const TestDatabase &db, int agentId)
{
    const int rows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE AGENT_ID = ?"), {agentId}).toInt();
    if (!out.ready) {
        std::printf("%s: Init failed\n", what);
        return false;
    }
    std::printf("PostMessage, %s: %d postings in %.2f s, %.0f postings/s\n", what, out.posted, out.seconds,
                out.posted / out.seconds);
    return out.posted == Postings && rows == Postings;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!TestDatabase::available()) {
        std::printf("skipped: %s\n", qPrintable(TestDatabase::unavailableReason()));
        return 0;
    }
    AgentTestEnvironment env;
    TestDatabase db;
    if (!env.isValid() || !db.isValid() || !env.setServerDatabase(db.connectionString())) {
        std::printf("no database: %s\n", qPrintable(db.errorText()));
        return 1;
    }
    db.exec(QStringLiteral("INSERT INTO SMS_USERS (NAME) VALUES ('SYSTEM')"));
    db.exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (NAME, SOURCE_ADDR, DEST_ADDR_TON, DEST_ADDR_NPI) VALUES "
                           "('Out', '5555', 1, 1)"));
    const int processor = db.exec(QStringLiteral("INSERT INTO SMS_SERVICE (NAME, `TYPE`, PROGID, OUT_ACCOUNT_ID) "
                                                 "VALUES ('Bench', 'I', 'Bench.CAgent', 1)")).lastInsertId().toInt();
    QFile(env.home() + QStringLiteral("/QOVAPostman.inf")).open(QIODevice::WriteOnly);
    std::printf("set-up: MariaDB %s:%d, %d postings per measurement, one at a time, each its own insert\n",
                qPrintable(db.host()), db.port(), Postings);

    // A keyword processor's manager lives on a worker's (hosted) thread.
    Outcome hosted;
    std::thread worker([&] {
        PostmanHost::markThreadHosted();
        CManager postman;
        hosted.ready = postman.Init(QStringLiteral("I")) == 1 && !postman.isDummyMode();
        if (hosted.ready)
            post(postman, QString::number(processor), hosted);
    });
    worker.join();
    const bool hostedOk = report("keyword processor (\"I\", hosted)", hosted, db, processor);

    Outcome outside;
    {
        CManager postman;
        outside.ready = postman.Init(QStringLiteral("O")) == 1;
        if (outside.ready)
            post(postman, QString(), outside);
    }
    const bool outsideOk = report("outside program (\"O\")", outside, db, 0);
    return hostedOk && outsideOk ? 0 : 1;
}
