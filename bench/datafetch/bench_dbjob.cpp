// One database-job pass over 10,000 waiting rows of a source table on the
// test MariaDB server; prints rows per second. Needs QOVA_TEST_DB.
#include "common/JobSettings.h"
#include "datafetch/CFetchDB.h"
#include "datafetch/CJob.h"
#include "testing/db/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!TestDatabase::available()) {
        std::printf("skipped: %s\n", qPrintable(TestDatabase::unavailableReason()));
        return 0;
    }
    constexpr int Rows = 10000;
    QTemporaryDir home;
    qputenv("QOVA_HOME", home.path().toUtf8());
    TestDatabase server;
    TestDatabase source(TestDatabase::Contents::Empty);
    if (!server.isValid() || !source.isValid()) {
        std::printf("no database: %s%s\n", qPrintable(server.errorText()), qPrintable(source.errorText()));
        return 1;
    }
    source.exec(QStringLiteral("CREATE TABLE OUTBOX (ID INT NOT NULL AUTO_INCREMENT PRIMARY KEY, STATUS INT NOT NULL "
                               "DEFAULT 0, MSG VARCHAR(500), PHONE VARCHAR(30))"));
    source.exec(QStringLiteral("INSERT INTO OUTBOX (MSG, PHONE) SELECT CONCAT('Message ', seq), '4477001' "
                               "FROM seq_1_to_%1").arg(Rows));
    const int account = server.exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (NAME, TYPE, DATAPOLL_INTERVAL) "
                                                   "VALUES ('Bench', 'P', ?)"), {Rows}).lastInsertId().toInt();
    JobSettings::DatabaseJob settings;
    settings.dbType = QStringLiteral("MYSQL");
    settings.connectionString = source.connectionString();
    settings.tableName = QStringLiteral("OUTBOX");
    settings.statusColumn = QStringLiteral("STATUS");
    settings.idColumn = QStringLiteral("ID");
    settings.mapping = {{QStringLiteral("MESSAGE_TEXT"), QStringLiteral("MSG")}, {QStringLiteral("MESSAGE_TO"), QStringLiteral("PHONE")}};
    settings.every = QStringLiteral("3600");
    const int jobId = server.exec(QStringLiteral("INSERT INTO SMS_JOBS (NAME, TYPE, OUT_ACCOUNT_ID, SETTINGS) VALUES "
                                                 "('Bench', 1, ?, ?)"),
                                  {account, JobSettings::databaseJobText(settings)}).lastInsertId().toInt();
    CJob job;
    if (job.StartJob(jobId, QStringLiteral("MYSQL"), server.connectionString(), 1) != 1) {
        std::printf("the job did not start\n");
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    job.dbJob()->SendMessagesFromDB();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const int queued = server.scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL")).toInt();
    std::printf("database job pass: %d rows in %.2f s, %.0f rows/s\n", queued, seconds, queued / seconds);
    job.StopJob();
    return queued == Rows ? 0 : 1;
}
