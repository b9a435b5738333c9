// The Demo plug-in hosted by a worker, on the live database with the ERP
// stand-in (ORVRETAIL.ADMCMP and the sales table in the test's database).
#include "agents/recvworker/Worker.h"
#include "agents/recvworker/WorkerHost.h"
#include "testing/db/TestDatabase.h"
#include "testing/plugins/AgentTestEnvironment.h"
#include "util/clsUtility.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class DemoTest : public ::testing::Test
{
protected:
    void prepare(TestDatabase &db, bool withErp = true)
    {
        this->db = &db;
        ASSERT_TRUE(env.installPlugin(QStringLiteral(QOVA_DEMO_FILE)));
        ASSERT_TRUE(env.setServerDatabase(db.connectionString()));
        db.exec(QStringLiteral("INSERT INTO SMS_USERS (NAME) VALUES ('SYSTEM')"));
        db.exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (NAME, SOURCE_ADDR) VALUES ('Out', '5555')"));
        db.exec(QStringLiteral("INSERT INTO SMS_SERVICE (NAME, `TYPE`, PROGID, OUT_ACCOUNT_ID) VALUES ('Demo', 'I', 'Demo.CDemo', 1)"));
        // ORVRETAIL is one database for every test: one test at a time uses it.
        db.exec(QStringLiteral("SELECT GET_LOCK('qova_orvretail', 60)"));
        db.exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS ORVRETAIL"));
        db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ORVRETAIL.ADMCMP (ACTIVE CHAR(1) NULL, USERNAME VARCHAR(64) NULL)"));
        db.exec(QStringLiteral("DELETE FROM ORVRETAIL.ADMCMP"));
        db.exec(QStringLiteral("INSERT INTO ORVRETAIL.ADMCMP VALUES ('N', 'OLD'), ('Y', 'DEMO'), ('Y', ?)"), {schema.isEmpty() ? db.name() : schema});
        db.exec(QStringLiteral("GRANT SELECT ON ORVRETAIL.* TO '%1'@'%'").arg(db.name()));
        db.exec(QStringLiteral("CREATE TABLE INVDISMAIN (NETAMT DECIMAL(14,3) NULL, DISDT DATE NULL)"));
        if (withErp) {
            clsUtility util;
            const QString source = QStringLiteral("%1:%2/%3").arg(db.host()).arg(db.port()).arg(db.name());
            ASSERT_TRUE(util.WriteRegistry_ORVANTE(QStringLiteral("ConParam"),
                                                   util.Encode(db.user() + QLatin1Char(';') + db.password() + QLatin1Char(';') + source)));
            ASSERT_TRUE(util.WriteRegistry_ORVANTE(QStringLiteral("DBType"), QStringLiteral("MYSQL")));
        }
    }
    void TearDown() override
    {
        // The lock goes with the test database's connection.
        if (worker)
            WorkerHost::release(worker, 5000);
    }

    void startWorker()
    {
        worker = WorkerHost::createWorker();
        log = env.home() + QStringLiteral("/Demo.log");
        init = worker->call<Worker>([&](Worker &w) {
            w.setLogFile(log);
            return w.Init(QStringLiteral("Demo.CDemo"));
        });
        QObject::connect(qobject_cast<Worker *>(worker->object()), &Worker::ProcessComplete, &receiver,
                         [this](const QString &, bool ok) { done = true; success = ok; });
    }

    // One message through the worker; the reply text, or empty.
    QString send(const QString &text, const QString &from = QStringLiteral("4477001"))
    {
        done = false;
        const int before = db->scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL")).toInt();
        worker->call<Worker>([&](Worker &w) { return w.Process(QStringLiteral("1"), from, text, QStringLiteral("1")); });
        QDeadlineTimer bound(10000);
        while (!done && !bound.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
        }
        EXPECT_TRUE(done);
        if (db->scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL")).toInt() == before)
            return QString();
        return db->scalar(QStringLiteral("SELECT MESSAGE_TEXT FROM SMS_MESSAGE_POOL ORDER BY ID DESC LIMIT 1")).toString();
    }

    QString logText() const { return AgentTestEnvironment::readLog(log); }
    QString demoLog() const
    {
        QFile f(env.home() + QStringLiteral("/Demo[01].log"));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

    AgentTestEnvironment env;
    TestDatabase *db = nullptr;
    std::shared_ptr<Apartment> worker;
    QObject receiver;
    QString log;
    QString schema;
    qint32 init = 0;
    bool done = false;
    bool success = false;
};

TEST_F(DemoTest, StatAndSale)
{
    QOVA_TEST_DATABASE(db);
    prepare(db);
    startWorker();
    ASSERT_EQ(init, 1);
    EXPECT_TRUE(demoLog().contains(QStringLiteral("ORVANTE User schema obtained: ") + db.name()));
    EXPECT_TRUE(demoLog().contains(QStringLiteral("Posting DLL initialization successful.")));
    for (const char *text : {"stat", "STAT x", "STAT"}) {
        EXPECT_EQ(send(QString::fromLatin1(text)), QStringLiteral("SMS Server is running.")) << text;
        EXPECT_TRUE(success);
    }
    EXPECT_EQ(send(QStringLiteral(" STAT")), QString());
    EXPECT_TRUE(success);
    EXPECT_EQ(send(QStringLiteral("STAT"), QStringLiteral("ACME")), QString());
    EXPECT_TRUE(success);
    EXPECT_TRUE(demoLog().contains(QStringLiteral("\r\nReply could not be posted\r\n")));
    EXPECT_TRUE(demoLog().contains(QStringLiteral("\r\nPosted reply\r\n")));

    EXPECT_EQ(send(QStringLiteral("SALE")), QStringLiteral("Today's Sale: Rs. 0.00"));
    db.exec(QStringLiteral("INSERT INTO INVDISMAIN VALUES (1000.25, CURDATE()), (234.255, CURDATE()), (NULL, CURDATE()), "
                           "(500, CURDATE() - INTERVAL 1 DAY)"));
    EXPECT_EQ(send(QStringLiteral("sale today")), QStringLiteral("Today's Sale: Rs. 1,234.51"));
    const QString row = db.scalar(QStringLiteral("SELECT CONCAT(AGENT_ID, '/', ACCOUNT_ID, '/', MESSAGE_TO) FROM "
                                                 "SMS_MESSAGE_POOL ORDER BY ID DESC LIMIT 1")).toString();
    EXPECT_EQ(row, QStringLiteral("1/1/4477001"));
}

TEST_F(DemoTest, SaleWithAnUnacceptedSchemaPostsNothing)
{
    QOVA_TEST_DATABASE(db);
    schema = QStringLiteral("RETAIL;DROP");
    prepare(db);
    startWorker();
    ASSERT_EQ(init, 1);
    EXPECT_EQ(send(QStringLiteral("SALE")), QString());
    EXPECT_TRUE(success);
    EXPECT_TRUE(demoLog().contains(QStringLiteral("ORVANTE User schema name not accepted: RETAIL;DROP")));
}

TEST_F(DemoTest, NoErpConfigured)
{
    QOVA_TEST_DATABASE(db);
    prepare(db, false);
    startWorker();
    ASSERT_EQ(init, 1);
    EXPECT_TRUE(demoLog().contains(QStringLiteral("ORVANTE User schema obtained: \r\n")));
    EXPECT_EQ(send(QStringLiteral("SALE")), QString());
    EXPECT_TRUE(success);
}

TEST_F(DemoTest, NoPasswordInAnyLog)
{
    QOVA_TEST_DATABASE(db);
    prepare(db);
    clsUtility util;
    // An ERP connection that fails, with a password of its own.
    ASSERT_TRUE(util.WriteRegistry_ORVANTE(QStringLiteral("ConParam"),
                                           util.Encode(QStringLiteral("nobody;Pw9secretX;127.0.0.1:1/none"))));
    startWorker();
    ASSERT_EQ(init, 1);
    EXPECT_TRUE(demoLog().contains(QStringLiteral("Error while getting ORVANTE user schema")));
    for (const QFileInfo &file : QDir(env.home()).entryInfoList(QDir::Files)) {
        QFile f(file.filePath());
        f.open(QIODevice::ReadOnly);
        const QByteArray text = f.readAll();
        EXPECT_FALSE(text.contains("Pw9secretX")) << file.fileName().toStdString();
        EXPECT_FALSE(text.contains(db.password().toUtf8())) << file.fileName().toStdString();
    }
}

} // namespace
