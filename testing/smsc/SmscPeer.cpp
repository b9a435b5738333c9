#include "testing/smsc/SmscPeer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace {

QString peerDir()
{
    return QStringLiteral(QOVA_SMSCPEER_DIR);
}

QString nodeProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("node"));
}

} // namespace

SmscPeer::SmscPeer() : SmscPeer(Options{}) {}

SmscPeer::SmscPeer(const Options &options) : m_options(options) {}

SmscPeer::~SmscPeer()
{
    if (!m_process)
        return;
    // EOF on stdin ends the script; kill only if it does not go at once.
    m_process->disconnect();
    if (m_process->state() != QProcess::NotRunning) {
        m_process->closeWriteChannel();
        if (!m_process->waitForFinished(1000)) {
            m_process->kill();
            m_process->waitForFinished(1000);
        }
    }
}

bool SmscPeer::available()
{
    return unavailableReason().isEmpty();
}

QString SmscPeer::unavailableReason()
{
    if (nodeProgram().isEmpty())
        return QStringLiteral("node is not on PATH (scripts/setup.sh installs nodejs)");
    if (!QFileInfo::exists(peerDir() + QStringLiteral("/node_modules/smpp/package.json")))
        return QStringLiteral("the npm package smpp is not installed in %1 (run scripts/setup.sh)")
            .arg(QDir::toNativeSeparators(peerDir()));
    return {};
}

bool SmscPeer::start(int timeoutMs)
{
    if (m_process) {
        m_error = QStringLiteral("already started");
        return false;
    }
    const QString reason = unavailableReason();
    if (!reason.isEmpty()) {
        m_error = reason;
        return false;
    }
    m_process = std::make_unique<QProcess>();
    m_process->setWorkingDirectory(peerDir());
    QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, m_process.get(),
                     [this] { readOutput(); });
    QObject::connect(m_process.get(), &QProcess::readyReadStandardError, m_process.get(),
                     [this] { m_stderr += m_process->readAllStandardError(); });

    QStringList args{peerDir() + QStringLiteral("/peer.js"), QStringLiteral("0")};
    if (!m_options.systemId.isEmpty())
        args << QStringLiteral("--system-id") << m_options.systemId
             << QStringLiteral("--password") << m_options.password;
    args << QStringLiteral("--message-ids") << m_options.messageIds;
    m_process->start(nodeProgram(), args);
    if (!m_process->waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("node did not start: ") + m_process->errorString();
        return false;
    }
    const auto listening = waitForEvent(
        [](const QJsonObject &e) { return e.value(QLatin1String("event")) == QLatin1String("listening"); },
        timeoutMs);
    if (!listening) {
        m_error = QStringLiteral("the peer did not report its port: ") + stderrText();
        return false;
    }
    m_port = static_cast<quint16>(listening->value(QLatin1String("port")).toInt());
    return true;
}

bool SmscPeer::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

void SmscPeer::readOutput()
{
    while (m_process->canReadLine()) {
        const QByteArray line = m_process->readLine().trimmed();
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        if (doc.isObject())
            m_events.append(doc.object());
        else
            m_stderr += "unreadable line from the peer: " + line + '\n';
    }
}

QList<QJsonObject> SmscPeer::pdus(const QString &command) const
{
    QList<QJsonObject> result;
    for (const QJsonObject &e : m_events) {
        if (e.value(QLatin1String("event")) == QLatin1String("pdu")
            && (command.isEmpty() || e.value(QLatin1String("command")).toString() == command))
            result.append(e);
    }
    return result;
}

std::optional<QJsonObject> SmscPeer::waitForEvent(const Predicate &predicate, int timeoutMs,
                                                  qsizetype from)
{
    QDeadlineTimer deadline(timeoutMs);
    qsizetype next = std::max<qsizetype>(from, 0);
    for (;;) {
        if (m_process && m_process->bytesAvailable() > 0)
            readOutput();
        for (; next < m_events.size(); ++next) {
            if (predicate(m_events.at(next)))
                return m_events.at(next);
        }
        if (!isRunning() || deadline.hasExpired())
            return std::nullopt;
        // The output handler was connected first, so the lines are parsed before the quit.
        QEventLoop loop;
        QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, &loop,
                         &QEventLoop::quit);
        QObject::connect(m_process.get(), &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(std::max<qint64>(deadline.remainingTime(), 0), &loop,
                           &QEventLoop::quit);
        loop.exec();
    }
}

std::optional<QJsonObject> SmscPeer::waitForPdu(const QString &command, int timeoutMs,
                                                qsizetype from)
{
    return waitForEvent(
        [&command](const QJsonObject &e) {
            return e.value(QLatin1String("event")) == QLatin1String("pdu")
                && e.value(QLatin1String("command")).toString() == command;
        },
        timeoutMs, from);
}

QJsonObject SmscPeer::command(QJsonObject cmd, int timeoutMs)
{
    const int id = m_nextCommandId++;
    cmd.insert(QLatin1String("id"), id);
    const auto failed = [id](const QString &why) {
        return QJsonObject{{QLatin1String("event"), QLatin1String("ack")},
                           {QLatin1String("id"), id},
                           {QLatin1String("ok"), false},
                           {QLatin1String("error"), why}};
    };
    if (!isRunning())
        return failed(QStringLiteral("the peer is not running"));
    const qsizetype from = m_events.size();
    m_process->write(QJsonDocument(cmd).toJson(QJsonDocument::Compact) + '\n');
    const auto ack = waitForEvent(
        [id](const QJsonObject &e) {
            return e.value(QLatin1String("event")) == QLatin1String("ack")
                && e.value(QLatin1String("id")).toInt() == id;
        },
        timeoutMs, from);
    return ack ? *ack : failed(QStringLiteral("no ack within %1 ms").arg(timeoutMs));
}

int SmscPeer::sequenceOf(const QJsonObject &ack) const
{
    if (!ack.value(QLatin1String("ok")).toBool())
        return -1;
    return ack.value(QLatin1String("sequence_number")).toInt(-1);
}

int SmscPeer::sendDeliverSm(const QJsonObject &fields, const QByteArray &shortMessage,
                            const QJsonObject &tlvs, int session)
{
    return sequenceOf(command({{QLatin1String("cmd"), QLatin1String("deliver_sm")},
                               {QLatin1String("session"), session},
                               {QLatin1String("fields"), fields},
                               {QLatin1String("short_message_hex"), hex(shortMessage)},
                               {QLatin1String("tlvs"), tlvs}}));
}

int SmscPeer::sendReceipt(const QString &messageId, const QString &stat, const QString &err,
                          const QJsonObject &extra, int session)
{
    QJsonObject cmd = extra;
    cmd.insert(QLatin1String("cmd"), QLatin1String("receipt"));
    cmd.insert(QLatin1String("session"), session);
    cmd.insert(QLatin1String("message_id"), messageId);
    cmd.insert(QLatin1String("stat"), stat);
    cmd.insert(QLatin1String("err"), err);
    return sequenceOf(command(cmd));
}

int SmscPeer::sendEnquireLink(int session)
{
    return sequenceOf(command({{QLatin1String("cmd"), QLatin1String("enquire_link")},
                               {QLatin1String("session"), session}}));
}

int SmscPeer::sendUnbind(int session)
{
    return sequenceOf(command({{QLatin1String("cmd"), QLatin1String("unbind")},
                               {QLatin1String("session"), session}}));
}

bool SmscPeer::dropSession(int session, bool reset)
{
    return command({{QLatin1String("cmd"), QLatin1String("drop")},
                    {QLatin1String("session"), session},
                    {QLatin1String("mode"), reset ? QLatin1String("reset") : QLatin1String("close")}})
        .value(QLatin1String("ok"))
        .toBool();
}

bool SmscPeer::set(const QJsonObject &knobs)
{
    QJsonObject cmd = knobs;
    cmd.insert(QLatin1String("cmd"), QLatin1String("set"));
    return command(cmd).value(QLatin1String("ok")).toBool();
}

bool SmscPeer::sendRaw(const QByteArray &octets, const QList<int> &split, int pauseMs, int session)
{
    QJsonArray cuts;
    for (int offset : split)
        cuts.append(offset);
    return command({{QLatin1String("cmd"), QLatin1String("raw")},
                    {QLatin1String("session"), session},
                    {QLatin1String("hex"), hex(octets)},
                    {QLatin1String("split"), cuts},
                    {QLatin1String("pause_ms"), pauseMs}})
        .value(QLatin1String("ok"))
        .toBool();
}

QByteArray SmscPeer::encode(const QJsonObject &pdu)
{
    QJsonObject cmd = pdu;
    cmd.insert(QLatin1String("cmd"), QLatin1String("encode"));
    return QByteArray::fromHex(command(cmd).value(QLatin1String("hex")).toString().toLatin1());
}

int SmscPeer::sendPdu(const QJsonObject &pdu, int session)
{
    QJsonObject cmd = pdu;
    cmd.insert(QLatin1String("cmd"), QLatin1String("pdu"));
    cmd.insert(QLatin1String("session"), session);
    return sequenceOf(command(cmd));
}

bool SmscPeer::setSubmitStatus(quint32 status, int count)
{
    return command({{QLatin1String("cmd"), QLatin1String("set")},
                    {QLatin1String("submit_status"), static_cast<qint64>(status)},
                    {QLatin1String("submit_status_count"), count}})
        .value(QLatin1String("ok"))
        .toBool();
}

bool SmscPeer::setSubmitDelay(int ms)
{
    return command({{QLatin1String("cmd"), QLatin1String("set")},
                    {QLatin1String("submit_delay_ms"), ms}})
        .value(QLatin1String("ok"))
        .toBool();
}

bool SmscPeer::setBindStatus(quint32 status)
{
    return command({{QLatin1String("cmd"), QLatin1String("set")},
                    {QLatin1String("bind_status"), static_cast<qint64>(status)}})
        .value(QLatin1String("ok"))
        .toBool();
}

SmscPeer::Counts SmscPeer::counts()
{
    const QJsonObject ack = command({{QLatin1String("cmd"), QLatin1String("counts")}});
    Counts c;
    c.ok = ack.value(QLatin1String("ok")).toBool();
    c.submits = ack.value(QLatin1String("submits")).toInteger();
    c.accepted = ack.value(QLatin1String("accepted")).toInteger();
    const QJsonObject byText = ack.value(QLatin1String("by_text")).toObject();
    for (auto it = byText.begin(); it != byText.end(); ++it)
        c.byText.insert(QString::fromLatin1(QByteArray::fromHex(it.key().toLatin1())), it.value().toInt());
    const QJsonObject byDestination = ack.value(QLatin1String("by_destination")).toObject();
    for (auto it = byDestination.begin(); it != byDestination.end(); ++it)
        c.byDestination.insert(it.key(), it.value().toInt());
    return c;
}

bool SmscPeer::setUnanswered(const QStringList &commands)
{
    return command({{QLatin1String("cmd"), QLatin1String("set")},
                    {QLatin1String("unanswered"), QJsonArray::fromStringList(commands)}})
        .value(QLatin1String("ok"))
        .toBool();
}

QString SmscPeer::hex(const QByteArray &octets)
{
    return QString::fromLatin1(octets.toHex().toUpper());
}
