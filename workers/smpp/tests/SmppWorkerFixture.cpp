#include "workers/smpp/tests/SmppWorkerFixture.h"

#include "common/CTimeout.h"
#include "common/CallerIdentity.h"
#include "testing/MissingPart.h"
#include "util/RotatingLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

using QOVASMPP34ThreadMGR::CService;

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

void pumpFor(int ms)
{
    QElapsedTimer t;
    t.start();
    waitUntil([&] { return t.elapsed() >= ms; }, ms + 1000);
}

int soakRounds()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("QOVA_SOAK_ROUNDS", &ok);
    return ok && n > 1 ? n : 1;
}

void SmppWorkerFixture::SetUp()
{
    if (!TestDatabase::available())
        QOVA_MISSING_PART(TestDatabase::unavailableReason().toStdString());
    if (!SmscPeer::available())
        QOVA_MISSING_PART(SmscPeer::unavailableReason().toStdString());
    ASSERT_TRUE(home.isValid());
    qputenv("QOVA_HOME", home.path().toUtf8());
    CTimeout::setTimeUnitMs(40);
    db = std::make_unique<TestDatabase>(TestDatabase::Contents::ServerOnly);
    ASSERT_TRUE(db->isValid()) << db->errorText().toStdString();
    ASSERT_TRUE(peer.start()) << peer.errorString().toStdString();
}

void SmppWorkerFixture::TearDown()
{
    CTimeout::setTimeUnitMs(1000);
}

int SmppWorkerFixture::addAccount(const QVariantMap &overrides)
{
    QVariantMap v{{"NAME", "SMSC Test"}, {"TYPE", "S"}, {"SMSC_IP", "127.0.0.1"}, {"SMSC_PORT", peer.port()},
                  {"BIND_MODE", "Transceiver"}, {"SYSTEM_ID", "esme"}, {"PASSWORD", "pw"}, {"SYSTEM_TYPE", ""},
                  {"INTERFACE_VERSION", "3.4"}, {"ADDR_TON", 1}, {"ADDR_NPI", 1}, {"ADDRESS_RANGE", ""},
                  {"SOURCE_ADDR", "SRC"}, {"BIND_TIMEOUT", 5}, {"MESSAGE_LENGTH", 160}, {"DATAPOLL_INTERVAL", 1},
                  {"ENQUIRELINK_INTERVAL", 50}, {"LOGGING", 0}, {"RETRY_COUNT", 3}, {"RETRY_INTERVAL", 1},
                  {"MAX_MESSAGES", 200}, {"USE_PAYLOAD_TLV", 0}, {"NO_OF_TRY", 3}};
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        v[it.key()] = it.value();
    QStringList marks(v.size(), QStringLiteral("?"));
    db->exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (%1) VALUES (%2)").arg(v.keys().join(','), marks.join(',')),
             v.values());
    return db->scalar(QStringLiteral("SELECT MAX(ID) FROM SMS_ACCOUNT")).toInt();
}

int SmppWorkerFixture::queue(int account, const QVariantMap &overrides)
{
    QVariantMap v{{"ACCOUNT_ID", account}, {"USER_ID", 5}, {"AGENT_ID", 9999}, {"MESSAGE_TO", "4915550001"},
                  {"MESSAGE_TEXT", "hello"}, {"ADDR_TON", 1}, {"ADDR_NPI", 1}, {"CUSTOM_ID", "c1"}};
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        v[it.key()] = it.value();
    QStringList marks(v.size(), QStringLiteral("?"));
    db->exec(QStringLiteral("INSERT INTO SMS_MESSAGE_POOL (%1) VALUES (%2)").arg(v.keys().join(','), marks.join(',')),
             v.values());
    return db->scalar(QStringLiteral("SELECT MAX(ID) FROM SMS_MESSAGE_POOL")).toInt();
}

int SmppWorkerFixture::status(int row)
{
    return db->scalar(QStringLiteral("SELECT MESSAGE_STATUS FROM SMS_MESSAGE_POOL WHERE ID = ?"), {row}).toInt();
}

int SmppWorkerFixture::tries(int row)
{
    return db->scalar(QStringLiteral("SELECT TRY_COUNT FROM SMS_MESSAGE_POOL WHERE ID = ?"), {row}).toInt();
}

int SmppWorkerFixture::count(const QString &sql, const QVariantList &values)
{
    return db->scalar(sql, values).toInt();
}

int SmppWorkerFixture::accountState(int account)
{
    return count(QStringLiteral("SELECT STATE FROM SMS_ACCOUNT WHERE ID = ?"), {account});
}

std::unique_ptr<CService> SmppWorkerFixture::start(int account, qint16 expected)
{
    auto s = std::make_unique<CService>();
    s->setCallerID(callerIdentity());
    EXPECT_EQ(s->StartSMPP(QStringLiteral("MYSQL"), db->connectionString(), account, QString()), expected)
        << s->lastError().description.toStdString();
    return s;
}

int SmppWorkerFixture::logLines(const CService &worker, const QString &text)
{
    QFile log(RotatingLog::liveFileName(worker.connectionLogPath()));
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    int n = 0;
    const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines)
        n += line.contains(text) ? 1 : 0;
    return n;
}

QHash<QString, int> SmppWorkerFixture::acceptedByText()
{
    // by_text counts every submit that was answered, refused ones included;
    // the tests that read it refuse none by text.
    return peer.counts().byText;
}
