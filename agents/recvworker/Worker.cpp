#include "agents/recvworker/Worker.h"

#include "agents/include/AgentPlugin.h"
#include "agents/recvworker/AgentPluginLoader.h"
#include "agents/recvworker/MessageClaim.h"
#include "common/CTimeout.h"
#include "common/ProgramFolder.h"
#include "common/SafeFileName.h"
#include "platform/com/ComRegistry.h"

#include <cmath>

namespace {

const QString Prefix = QStringLiteral("QOVARecvThreadWKR: ");
const QString Source = QStringLiteral("QOVARecvThreadWKR");

// COM's "ActiveX component can't create object".
constexpr qint32 CannotCreate = 429;
constexpr qint32 TypeMismatch = 13;

} // namespace

Worker::Worker(QObject *parent) : RecvThreadObject(Source, parent), m_timer(new CTimeout(this))
{
    connect(m_timer, &CTimeout::Timeout, this, &Worker::objTimer_Timeout);
}

Worker::~Worker()
{
    progress(QStringLiteral("Shutting down worker thread..."));
    m_timer->StopTimer();
    progress(QStringLiteral("Worker thread shut down."));
    try {
        m_plugin = nullptr;
        m_pluginObject.reset();
    } catch (...) {
        errorBlock(fromException(std::current_exception()), Prefix + QStringLiteral("Error occured. Sub : Class_Terminate()."));
    }
}

void Worker::registerClass()
{
    ComRegistry::registerClass(QString::fromLatin1(ProgID), [] { return std::make_unique<Worker>(); });
}

QString Worker::defaultLogFile(const QString &progId)
{
    QString name = progId;
    name.replace(QLatin1Char('.'), QLatin1Char('_'));
    return programFilePath(SafeFileName(name, QStringLiteral("Worker")) + QStringLiteral(".log"));
}

qint32 Worker::resultToLong(const QVariant &result)
{
    if (!result.isValid() || result.isNull())
        return 0;
    double value = 0;
    switch (result.typeId()) {
    case QMetaType::Bool:
        return result.toBool() ? -1 : 0;
    case QMetaType::QString: {
        const QString text = result.toString().trimmed();
        if (text.isEmpty())
            return 0;
        bool ok = false;
        value = text.toDouble(&ok);
        if (!ok)
            throw ErrorException(TypeMismatch, QStringLiteral("Type mismatch"), Source);
        break;
    }
    default: {
        bool ok = false;
        value = result.toDouble(&ok);
        if (!ok)
            throw ErrorException(TypeMismatch, QStringLiteral("Type mismatch"), Source);
    }
    }
    const double rounded = std::nearbyint(value);
    if (!std::isfinite(rounded) || rounded < -2147483648.0 || rounded > 2147483647.0)
        throw ErrorException(6, QStringLiteral("Overflow"), Source);
    return qint32(rounded);
}

qint32 Worker::Init(const QString &ProgID)
{
    m_progId = ProgID;
    if (m_ready) {
        progress(QStringLiteral("Init already done for worker thread. ProgID : ") + ProgID);
        return 1;
    }
    try {
        if (LogFile().isEmpty()) {
            setLogFile(defaultLogFile(ProgID));
            progress(QStringLiteral("Logfile name not specified, using default name. ProgID : ") + ProgID);
        }
        progress(QStringLiteral("Loading custom DLL (") + ProgID + QStringLiteral(") on worker thread..."));

        QString reason;
        std::unique_ptr<QObject> object = AgentPluginLoader().create(ProgID, &reason);
        if (!object)
            throw ErrorException(CannotCreate, reason, Source);
        IAgentPlugin *plugin = qobject_cast<IAgentPlugin *>(object.get());
        if (!plugin) {
            throw ErrorException(CannotCreate,
                                 QStringLiteral("The object of the ProgID \"%1\" is not a keyword processor plug-in.")
                                     .arg(ProgID),
                                 Source);
        }
        m_pluginObject = std::move(object);
        m_plugin = plugin;

        if (!m_plugin->hasInit()) {
            progress(QStringLiteral("'INIT' method not implemented in Custom DLL (") + ProgID + QStringLiteral(")."));
        } else {
            try {
                m_plugin->Init(LogFile());
            } catch (...) {
                const ErrorRecord error = fromException(std::current_exception());
                errorBlock(error, Prefix + QStringLiteral("Wrong implementation of 'INIT' method in Custom DLL (")
                                      + ProgID + QStringLiteral("). Please refer documentation."));
                throw ErrorException(error);
            }
        }

        progress(QStringLiteral("Custom DLL (") + ProgID + QStringLiteral(") loaded on worker thread."));
        m_timer->setTimeOutValue(5);
        m_ready = true;
        return 1;
    } catch (...) {
        errorBlock(fromException(std::current_exception()),
                   Prefix + QStringLiteral("Error occured while initializing worker thread. ProgID : ") + ProgID);
    }
    m_plugin = nullptr;
    m_pluginObject.reset();
    m_ready = false;
    return 0;
}

qint32 Worker::Process(const QString &pMessageID, const QString &pMessageFrom, const QString &pMessageText,
                       const QString &pMessageSource, std::shared_ptr<MessageClaim> claim)
{
    try {
        progress(QStringLiteral("Received process request for message ") + pMessageText + QLatin1Char(',')
                 + pMessageFrom + QLatin1Char(',') + pMessageSource);
        if (!m_ready) {
            progress(QStringLiteral("Init not done. Cannot process message. ProgID : ") + m_progId);
            return 0;
        }
        m_messageId = pMessageID;
        m_from = pMessageFrom;
        m_text = pMessageText;
        m_source = pMessageSource;
        m_claim = std::move(claim);
        if (!m_timer->StartTimer())
            throw ErrorException(m_timer->lastError());
        progress(QStringLiteral("Process request accepted. ProgID : ") + m_progId);
        return 1;
    } catch (...) {
        errorBlock(fromException(std::current_exception()),
                   Prefix + QStringLiteral("Error occured while accepting process request on worker thread. ProgID : ")
                       + m_progId);
    }
    return 0;
}

void Worker::objTimer_Timeout()
{
    const QString messageId = m_messageId;
    const std::shared_ptr<MessageClaim> claim = m_claim;
    bool notified = false;
    try {
        progress(QStringLiteral("Calling ProcMain() for message ") + m_text + QLatin1Char(',') + m_from
                 + QLatin1Char(',') + m_source + QStringLiteral(" ProgID : ") + m_progId);
        m_timer->StopTimer();
        // A message the manager took back (on Hault) is not offered.
        if (claim && !claim->claim())
            return;

        QVariant result;
        {
            // The plug-in gets copies: what it does to them has no effect.
            QString from = m_from;
            QString text = m_text;
            QString source = m_source;
            if (!m_plugin)
                throw ErrorException(438, QStringLiteral("Object doesn't support this property or method"), Source);
            result = m_plugin->ProcMain(from, text, source);
        }
        const bool success = resultToLong(result) == 1;
        if (claim)
            claim->finish(success);
        progress(QStringLiteral("ProcMain() call ") + (success ? QStringLiteral("successful.") : QStringLiteral("failed."))
                 + QStringLiteral("  ProgID : ") + m_progId);
        progress(QStringLiteral("Started notifying AGFManager... ProgID : ") + m_progId);
        notified = true;
        emit ProcessComplete(messageId, success);
        progress(QStringLiteral("AGFManager notification complete. ProgID : ") + m_progId);
    } catch (...) {
        if (claim)
            claim->finish(false);
        errorBlock(fromException(std::current_exception()),
                   Prefix + QStringLiteral("Error occured while calling ProcMain() on worker thread. ProgID : ")
                       + m_progId);
        // The manager waits for a completion of every accepted message.
        if (!notified)
            emit ProcessComplete(messageId, false);
    }
}
