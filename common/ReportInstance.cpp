#include "common/ReportInstance.h"

#include "common/FolderHash.h"

#include <QDeadlineTimer>
#include <QLocalSocket>

QString ReportInstance::serverName(const QString &programFolder)
{
    return QStringLiteral("QOVAMessageReport-") + folderHash(programFolder);
}

bool ReportInstance::raiseRunning(const QString &programFolder)
{
    const QDeadlineTimer deadline(AnswerWaitMs);
    QLocalSocket socket;
    socket.connectToServer(serverName(programFolder));
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    socket.write("raise\n");
    socket.flush();
    while (!socket.canReadLine() && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
    }
    const bool raised = socket.canReadLine() && socket.readLine(16) == "ok\n";
    socket.abort();
    return raised;
}
