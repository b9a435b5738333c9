#include "platform/com/ComRegistry.h"
#include "platform/sink/MessageSink.h"
#include "platform/sink/TestMessageSink.h"
#include "server/runtime/ComponentBridges.h"
#include "server/runtime/ComponentObject.h"
#include "server/runtime/RunningComponents.h"
#include "server/runtime/RuntimeState.h"
#include "server/runtime/SingleInstance.h"
#include "server/runtime/tests/InstallationKeys.h"
#include "testing/db/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>

namespace {

QString readLog(const QString &home)
{
    QFile f(home + QStringLiteral("/QOVA[01].log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool waitForLog(QProcess &process, const QString &home, const QString &text, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (readLog(home).contains(text))
            return true;
        if (process.state() == QProcess::NotRunning)
            return false;
        process.waitForFinished(50);
    }
    return readLog(home).contains(text);
}

// An installed server on the test's database (the ERP key and the server's
// key as a first run leaves them) in a program folder of its own, and QOVA
// started there, headless.
class InstalledProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QOVA_HOME"), home.path());
        env.insert(QStringLiteral("QOVA_REGISTRY"), home.path() + QStringLiteral("/registry.reg"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QOVA_SPLASH_MS"), QStringLiteral("0"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    }
    void TearDown() override
    {
        for (auto &p : programs) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    void install(const TestDatabase &db)
    {
        const QByteArray registry = qgetenv("QOVA_REGISTRY");
        qputenv("QOVA_REGISTRY", env.value(QStringLiteral("QOVA_REGISTRY")).toUtf8());
        InstallationKeys::writeBoth(db);
        if (registry.isNull())
            qunsetenv("QOVA_REGISTRY");
        else
            qputenv("QOVA_REGISTRY", registry);
    }

    QProcess &start()
    {
        programs.push_back(std::make_unique<QProcess>());
        QProcess &p = *programs.back();
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QOVA_BINARY), {});
        EXPECT_TRUE(p.waitForStarted());
        return p;
    }

    // The log's count of completed starts.
    int starts() const { return readLog(home.path()).count(QString::fromLatin1(Started)); }

    // Whether the program reaches its `count`th completed start while it runs.
    bool runs(QProcess &p, int count = 1)
    {
        for (int waited = 0; waited < 20000 && starts() < count; waited += 50) {
            if (p.state() == QProcess::NotRunning)
                return false;
            p.waitForFinished(50);
        }
        return starts() >= count;
    }

    static constexpr auto Started = " ORVANTE XUB Enterprise Server started.";
    static constexpr auto AlreadyRunning = "An instance of ORVANTE Notification Server is already running.";

    QTemporaryDir home;
    QProcessEnvironment env;
    std::vector<std::unique_ptr<QProcess>> programs;
};

} // namespace

// The README's command end to end: the ERP key as scripts/run.sh writes it
// on a fresh database, a headless QOVA brought up by its first run, then
// stopped in order by SIGTERM.
TEST(Program, HeadlessFirstRunAndOrderlyStopOnSigterm)
{
    QOVA_TEST_DATABASE(db);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QOVA_HOME"), home.path());
    env.insert(QStringLiteral("QOVA_REGISTRY"), home.path() + QStringLiteral("/registry.reg"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QOVA_SPLASH_MS"), QStringLiteral("0")); // no three-second wait
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));

    QProcess settings;
    settings.setProcessEnvironment(env);
    settings.start(QStringLiteral(QOVA_SETTINGS_BINARY),
                   {QStringLiteral("erp"), db.user(), db.host() + u':' + QString::number(db.port()) + u'/' + db.name(),
                    QStringLiteral("MYSQL")});
    ASSERT_TRUE(settings.waitForStarted());
    settings.write(db.password().toUtf8() + '\n');
    settings.closeWriteChannel();
    ASSERT_TRUE(settings.waitForFinished());
    ASSERT_EQ(settings.exitCode(), 0) << settings.readAllStandardError().toStdString();

    QProcess encode;
    encode.start(QStringLiteral(QOVA_SETTINGS_BINARY), {QStringLiteral("encode")});
    encode.write(db.password().toUtf8() + '\n');
    encode.closeWriteChannel();
    ASSERT_TRUE(encode.waitForFinished());
    const QString stored = QString::fromUtf8(encode.readAllStandardOutput()).trimmed();

    // The shared installation row, as run.sh fills it, under a lock.
    db.scalar(QStringLiteral("SELECT GET_LOCK('qova_gateway_installation', 60)"));
    QSqlQuery old = db.exec(QStringLiteral("SELECT DB_USERNAME, DB_PASSWORD FROM GATEWAY.INSTALLATION"));
    const bool hadRow = old.next();
    const QVariant oldUser = hadRow ? old.value(0) : QVariant();
    const QVariant oldPassword = hadRow ? old.value(1) : QVariant();
    db.exec(QStringLiteral("UPDATE GATEWAY.INSTALLATION SET DB_USERNAME = ?, DB_PASSWORD = ?"), {db.user(), stored});

    QProcess qova;
    qova.setProcessEnvironment(env);
    qova.start(QStringLiteral(QOVA_BINARY), {});
    ASSERT_TRUE(qova.waitForStarted());
    const bool started = waitForLog(qova, home.path(), QStringLiteral(" ORVANTE XUB Enterprise Server started."), 20000);

    db.exec(QStringLiteral("UPDATE GATEWAY.INSTALLATION SET DB_USERNAME = ?, DB_PASSWORD = ?"), {oldUser, oldPassword});
    db.scalar(QStringLiteral("SELECT RELEASE_LOCK('qova_gateway_installation')"));
    ASSERT_TRUE(started) << readLog(home.path()).toStdString() << qova.readAllStandardError().toStdString();

    // A second copy on the same folder refuses to start and logs nothing.
    const QString before = readLog(home.path());
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(QOVA_BINARY), {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.readAllStandardError().contains("An instance of ORVANTE Notification Server is already running."));
    EXPECT_EQ(readLog(home.path()), before);

    ::kill(pid_t(qova.processId()), SIGTERM);
    ASSERT_TRUE(qova.waitForFinished(15000));
    EXPECT_EQ(qova.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(qova.exitCode(), 0);

    const QString log = readLog(home.path());
    for (const char *line : {" First run of Notification Server detected...", " ORVANTE registry settings copied",
                             " SYSTEM user created.", "Default connections created successfully",
                             " Notification area not available, running without the icon.",
                             " ORVANTE XUB Enterprise Server started.", " Shutting down SMPP service...",
                             " Database job shut down", " Console unloaded", " System Tray unloaded"})
        EXPECT_TRUE(log.contains(QString::fromLatin1(line))) << line << "\n" << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("answered Yes): No Connections are defined!")));
    EXPECT_FALSE(log.contains(db.password()));
    // The start-up initialises the address book and templates components
    // that QOVA is linked with.
    for (const char *progId : {"QOVAAddressBook.clsMain", "QOVAMsgTemplates.Manager"})
        EXPECT_FALSE(log.contains(QStringLiteral(" Component %1 is not available.").arg(QLatin1String(progId)))) << progId;
    EXPECT_TRUE(log.contains(QStringLiteral("Template: Initialization routine completed.....")));
    EXPECT_LT(log.indexOf(QStringLiteral(" ORVANTE XUB Enterprise Server started.")),
              log.indexOf(QStringLiteral(" System Tray unloaded")));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_ACCOUNT")).toInt(), 2);
#ifdef QOVA_HAVE_PROCESSOR
    // The real message processor runs in QOVA and writes into the server log.
    EXPECT_TRUE(log.contains(QStringLiteral(" Message Processor Engine running."))) << log.toStdString();
#endif
}

// Every component QOVA links, reached as the start-up, the console and the
// start requests reach it: made by its ProgID through the running
// components' registry once the program's bridges are installed, then one
// member called by name. A component linked without a row here fails.
TEST(Program, EveryLinkedComponentIsMadeByItsProgIdAndAnswersByName)
{
    QOVA_TEST_DATABASE(db);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("QOVA_HOME", home.path().toUtf8());
    qputenv("QOVA_REGISTRY", (home.path() + QStringLiteral("/registry.reg")).toUtf8());
    auto sink = std::make_shared<TestMessageSink>();
    MessageSink::setInstance(sink);
    RuntimeState::reset();
    RunningComponents::reset();
    RuntimeState &s = RuntimeState::instance();
    s.ServerDBString = db.connectionString();
    s.ServerDBType = QStringLiteral("MYSQL");
    s.ServerLogFile = home.filePath(QStringLiteral("QOVA.log"));
    ComponentBridges::install();

    const QString log = home.filePath(QStringLiteral("component.log"));
    // On the caller's thread, as the console holds them.
    using OwnCall = std::function<QVariant(QObject &)>;
    // On the apartment of its server program, as the start requests run them.
    using HostedCall = std::function<QVariant(ComponentObject &)>;
    // A start as the start request makes it, of a connection that is not there.
    const auto workerStart = [](bool smpp) -> HostedCall {
        return [smpp](ComponentObject &o) { return QVariant(RunningComponents::startConnection(o, smpp, 999999, QString())); };
    };
    struct Linked {
        const char *program;
        const char *progId;
        OwnCall own;
        HostedCall hosted;
        QVariant expected;
    };
    const Linked linked[] = {
        {"QOVAAddressBook", "QOVAAddressBook.clsMain",
         [&](QObject &o) { return ComponentObject::invoke(o, "Init", {QString(), s.ServerDBString, 1, s.ServerDBType, log}); },
         nullptr, 1},
        {"QOVAMsgTemplates", "QOVAMsgTemplates.Manager",
         [&](QObject &o) { return ComponentObject::invoke(o, "Init", {s.ServerDBString, s.ServerDBType, 0, QStringLiteral("1"), log}); },
         nullptr, 1},
        {"QOVAImpExp", "QOVAImpExp.Manager",
         [&](QObject &o) {
             ComponentObject::invoke(o, "Init", {QString(), s.ServerDBString, 1, log});
             return ComponentObject::read(o, "LogFile");
         },
         nullptr, log},
        // A user id that is no number: refused by the component itself.
        {"QOVAMessageRules", "QOVAMessageRules.RuleUI",
         [](QObject &o) { return ComponentObject::invoke(o, "ShowRules", {QStringLiteral("none"), QString()}); }, nullptr,
         0},
        {"QOVASMPP34ThreadMGR", RunningComponents::SmppProgID, nullptr, workerStart(true), qint16(0)},
        {"QOVAPDUThreadMGR", RunningComponents::PhoneProgID, nullptr, workerStart(false), qint16(0)},
        {"QOVATPDataFetch", RunningComponents::JobProgID, nullptr, [](ComponentObject &o) { return o.call("StopJob"); },
         true},
        {"QOVAMessageProcessor", RunningComponents::ProcessorProgID, nullptr,
         [](ComponentObject &o) { return o.get("Status"); }, 0},
    };

    const QStringList programs =
        QString::fromLatin1(QOVA_LINKED_PROGRAMS).split(u',', Qt::SkipEmptyParts);
    EXPECT_FALSE(programs.isEmpty());
    for (const QString &program : programs) {
        SCOPED_TRACE(program.toStdString());
        const Linked *row = nullptr;
        for (const Linked &l : linked) {
            if (program == QLatin1String(l.program))
                row = &l;
        }
        ASSERT_NE(row, nullptr) << "a linked program without a component check";
        const QString progId = QString::fromLatin1(row->progId);
        QVariant answer;
        if (row->own) {
            QString reason;
            std::unique_ptr<QObject> object = RunningComponents::instance().registry().create(progId, &reason);
            ASSERT_TRUE(object) << reason.toStdString();
            answer = row->own(*object);
        } else {
            const std::shared_ptr<ComponentObject> object = RunningComponents::instance().createComponent(program, progId);
            ASSERT_TRUE(object);
            answer = row->hosted(*object);
        }
        EXPECT_EQ(answer, row->expected) << answer.toString().toStdString();
    }
    EXPECT_EQ(sink->callCount(), 0) << sink->texts().join(u'\n').toStdString();
    // The log's name as its writer numbers it.
    QString written;
    for (const QString &name : QDir(home.path()).entryList({QStringLiteral("component*")}, QDir::Files)) {
        QFile f(home.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            written += QString::fromUtf8(f.readAll());
    }
    EXPECT_TRUE(written.contains(QStringLiteral("QOVAImpExp: Initialization routine completed....."))) << written.toStdString();

    RunningComponents::reset();
    RuntimeState::reset();
    MessageSink::setInstance(nullptr);
    qunsetenv("QOVA_HOME");
    qunsetenv("QOVA_REGISTRY");
}

// Three starts at the same moment on one installation: one runs; the
// others ask it for the console, say so and end with exit status 1.
TEST_F(InstalledProgram, StartsRacingLeaveOneRunning)
{
    QOVA_TEST_DATABASE(db);
    install(db);
    std::vector<QProcess *> started;
    for (int i = 0; i < 3; ++i)
        started.push_back(&start());
    // Two end at once; the bound only keeps a broken run from hanging.
    const auto ended = [&] {
        return std::count_if(started.begin(), started.end(),
                             [](QProcess *p) { return p->state() == QProcess::NotRunning; });
    };
    for (int waited = 0; waited < 15000 && ended() < 2; waited += 60) {
        for (QProcess *p : started)
            p->waitForFinished(20);
    }
    QProcess *winner = nullptr;
    for (QProcess *p : started) {
        if (p->state() == QProcess::NotRunning) {
            EXPECT_EQ(p->exitCode(), 1);
            EXPECT_TRUE(p->readAllStandardError().contains(AlreadyRunning));
        } else {
            EXPECT_EQ(winner, nullptr) << "two copies run";
            winner = p;
        }
    }
    EXPECT_EQ(ended(), 2);
    ASSERT_NE(winner, nullptr);
    ASSERT_TRUE(runs(*winner)) << readLog(home.path()).toStdString();
    EXPECT_EQ(starts(), 1);

    ::kill(pid_t(winner->processId()), SIGTERM);
    ASSERT_TRUE(winner->waitForFinished(15000));
    EXPECT_EQ(winner->exitCode(), 0);
}

// A copy killed outright leaves its lock file and socket behind: the next
// start takes both over, and a start after that finds it running.
TEST_F(InstalledProgram, AKilledCopysLockIsTakenOver)
{
    QOVA_TEST_DATABASE(db);
    install(db);
    QProcess &killed = start();
    ASSERT_TRUE(runs(killed)) << readLog(home.path()).toStdString();
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(10000));
    const SingleInstance left(home.path());
    EXPECT_TRUE(QFileInfo::exists(left.lockPath()));
    EXPECT_TRUE(QFileInfo::exists(left.socketPath()));

    QProcess &next = start();
    ASSERT_TRUE(runs(next, 2)) << readLog(home.path()).toStdString() << next.readAllStandardError().toStdString();

    QProcess &second = start();
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.readAllStandardError().contains(AlreadyRunning));

    ::kill(pid_t(next.processId()), SIGTERM);
    ASSERT_TRUE(next.waitForFinished(15000));
    EXPECT_EQ(next.exitCode(), 0);
}
