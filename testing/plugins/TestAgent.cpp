// The keyword processor plug-in of the agent tests. ProcMain acts on the
// first word of the text:
//   OK          replies "<running>|<text>" through the posting manager, returns 1
//   LIVE        replies "<live>|<text>", returns 1
//   ZERO        returns 0
//   TEXT1       returns the text "1"
//   THROW       throws
//   WAIT token  returns 1 once the file "<token>.latch" exists in the program
//               folder (a latch; it gives up after a safety bound)
//   RET kind    returns INT1 1, INT2 2, SPACE1 " 1", EMPTY "", NONE nothing,
//               ABC "abc"
//   QUIT        ends the event loop of the thread it runs on (its worker
//               goes once the call is over), returns 1
// <running> is how many ProcMain calls of this library were running at entry
// (this one included), so replies show order and overlap; <live> is how many
// TestAgent.CAgent objects of this library exist.
// Besides TestAgent.CAgent the library offers TestAgent.NoInit (no Init),
// TestAgent.InitThrows, TestAgent.InitWaits (Init returns once the latch
// "init.latch" exists), TestAgent.InitHolds (TestAgent.CAgent whose Init,
// while the program folder holds "init.hold", first waits for the latch
// named in that file), TestAgent.NotAgent and TestAgent.Properties.
#include "agents/include/AgentPlugin.h"
#include "agents/postman/CManager.h"
#include "common/ProgramFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace {

std::atomic<int> running{0};
std::atomic<int> liveAgents{0};

struct RunningCall {
    int atEntry;
    RunningCall() : atEntry(++running) {}
    ~RunningCall() { --running; }
};

// Waits for "<token>.latch" in the program folder, with a safety bound.
void waitForLatch(const QString &token)
{
    const QString latch = programFilePath(token + QStringLiteral(".latch"));
    QDeadlineTimer safety(60000);
    while (!QFile::exists(latch) && !safety.hasExpired())
        QThread::msleep(5);
}

QVariant act(CManager *postman, QString &from, QString &message, QString &source)
{
    RunningCall call;
    const QString command = message.section(QLatin1Char(' '), 0, 0).toUpper();
    const QString argument = message.section(QLatin1Char(' '), 1, 1);
    if (command == QLatin1String("OK")) {
        if (postman)
            postman->PostMessage(from, QString::number(call.atEntry) + QLatin1Char('|') + message, source);
        return 1;
    }
    if (command == QLatin1String("LIVE")) {
        if (postman)
            postman->PostMessage(from, QString::number(liveAgents.load()) + QLatin1Char('|') + message, source);
        return 1;
    }
    if (command == QLatin1String("ZERO"))
        return 0;
    if (command == QLatin1String("TEXT1"))
        return QStringLiteral("1");
    if (command == QLatin1String("QUIT")) {
        QThread::currentThread()->quit();
        return 1;
    }
    if (command == QLatin1String("THROW"))
        throw std::runtime_error("TestAgent was told to throw");
    if (command == QLatin1String("WAIT")) {
        static const QRegularExpression token(QStringLiteral("^[A-Za-z0-9_]+$"));
        if (!token.match(argument).hasMatch())
            return 0;
        waitForLatch(argument);
        return 1;
    }
    if (command == QLatin1String("RET")) {
        const QString kind = argument.toUpper();
        if (kind == QLatin1String("INT1"))
            return 1;
        if (kind == QLatin1String("INT2"))
            return 2;
        if (kind == QLatin1String("SPACE1"))
            return QStringLiteral(" 1");
        if (kind == QLatin1String("EMPTY"))
            return QString();
        if (kind == QLatin1String("ABC"))
            return QStringLiteral("abc");
        return QVariant();
    }
    return 1;
}

} // namespace

// The full plug-in: Init creates its posting manager.
class CAgent : public QObject, public IAgentPlugin
{
    Q_OBJECT
    Q_INTERFACES(IAgentPlugin)
public:
    CAgent() { ++liveAgents; }
    ~CAgent() override { --liveAgents; }
    bool hasInit() const override { return true; }
    void Init(const QString &p_logfile) override
    {
        m_postman = std::make_unique<CManager>();
        m_postman->Init(QStringLiteral("I"), p_logfile);
    }
    QVariant ProcMain(QString &pFrom, QString &pMessage, QString &pSource) override
    {
        return act(m_postman.get(), pFrom, pMessage, pSource);
    }

private:
    std::unique_ptr<CManager> m_postman;
};

// CAgent whose later objects can be made to hang in Init: the test writes
// "init.hold" once the first one is ready.
class CInitHolds : public CAgent
{
    Q_OBJECT
    Q_INTERFACES(IAgentPlugin)
public:
    void Init(const QString &p_logfile) override
    {
        QFile hold(programFilePath(QStringLiteral("init.hold")));
        if (hold.open(QIODevice::ReadOnly))
            waitForLatch(QString::fromUtf8(hold.readAll()).trimmed());
        CAgent::Init(p_logfile);
    }
};

// A plug-in without Init: it never replies.
class CNoInit : public QObject, public IAgentPlugin
{
    Q_OBJECT
    Q_INTERFACES(IAgentPlugin)
public:
    bool hasInit() const override { return false; }
    void Init(const QString &) override {}
    QVariant ProcMain(QString &pFrom, QString &pMessage, QString &pSource) override
    {
        return act(nullptr, pFrom, pMessage, pSource);
    }
};

class CInitThrows : public QObject, public IAgentPlugin
{
    Q_OBJECT
    Q_INTERFACES(IAgentPlugin)
public:
    bool hasInit() const override { return true; }
    void Init(const QString &) override { throw std::runtime_error("TestAgent Init failed on purpose"); }
    QVariant ProcMain(QString &, QString &, QString &) override { return 1; }
};

// A plug-in whose Init hangs until the test opens its latch.
class CInitWaits : public QObject, public IAgentPlugin
{
    Q_OBJECT
    Q_INTERFACES(IAgentPlugin)
public:
    bool hasInit() const override { return true; }
    void Init(const QString &) override { waitForLatch(QStringLiteral("init")); }
    QVariant ProcMain(QString &, QString &, QString &) override { return 1; }
};

// An object of the library that is no agent plug-in.
class CNotAgent : public QObject
{
    Q_OBJECT
};

class CProperties : public QObject, public IAgentProperties
{
    Q_OBJECT
    Q_INTERFACES(IAgentProperties)
public:
    QVariant Show(const QString &, const QString &) override { return QVariant(); }
};

class TestAgentFactory : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QOVA_AGENT_INTERFACE_ID FILE "TestAgent.json")
};

QOVA_AGENT_PLUGIN_CLASSES(QOVA_AGENT_CLASS("TestAgent.CAgent", CAgent), QOVA_AGENT_CLASS("TestAgent.NoInit", CNoInit),
                          QOVA_AGENT_CLASS("TestAgent.InitThrows", CInitThrows),
                          QOVA_AGENT_CLASS("TestAgent.InitWaits", CInitWaits),
                          QOVA_AGENT_CLASS("TestAgent.InitHolds", CInitHolds),
                          QOVA_AGENT_CLASS("TestAgent.NotAgent", CNotAgent),
                          QOVA_AGENT_CLASS("TestAgent.Properties", CProperties))

#include "TestAgent.moc"
