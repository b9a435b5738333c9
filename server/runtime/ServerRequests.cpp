#include "server/runtime/ServerRequests.h"

#include "server/runtime/RuntimeState.h"
#include "server/runtime/frmStatus.h"

#include <QApplication>

namespace {

ServerRequests::Runner &runner()
{
    static ServerRequests::Runner r = [](const QString &action, const QString &kind, const QString &id,
                                         const QString &text) {
        frmStatus status(action, kind, id, text);
        status.exec();
    };
    return r;
}

} // namespace

void ServerRequests::setRunner(Runner r)
{
    runner() = std::move(r);
}

void ServerRequests::StartObject(const QString &nodeType, const QString &id, const QString &name)
{
    request(true, nodeType, id, name);
}

void ServerRequests::StopObject(const QString &nodeType, const QString &id, const QString &name)
{
    request(false, nodeType, id, name);
}

void ServerRequests::request(bool start, const QString &nodeType, const QString &id, const QString &name)
{
    const QString verb = start ? QStringLiteral("start") : QStringLiteral("stop");
    QString kind;
    QString text;
    QString requestId = id;
    if (nodeType == QLatin1String("AC")) {
        kind = QStringLiteral("account");
        text = QStringLiteral("ORVANTE Notification Server is attempting to %1 Connection ").arg(verb) + name;
    } else if (nodeType == QLatin1String("JB")) {
        kind = QStringLiteral("job");
        text = QStringLiteral("ORVANTE Notification Server is attempting to %1 Job ").arg(verb) + name;
    } else if (nodeType == QLatin1String("MP")) {
        kind = QStringLiteral("messageprocessor");
        text = QStringLiteral("ORVANTE Notification Server is attempting to %1 Message Processor Engine").arg(verb);
        requestId.clear();
    } else {
        return;
    }
    if (kind != QLatin1String("messageprocessor") && id.trimmed().isEmpty())
        return;
    // A request starts as not carried out; only a carried-out one sets 1.
    RuntimeState::instance().RequestResult = 0;
    const bool cursor = qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
    if (cursor)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    runner()(verb, kind, requestId, text);
    if (cursor)
        QApplication::restoreOverrideCursor();
}
