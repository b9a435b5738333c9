#include "impexp/ImpExpContext.h"

#include "common/ProgramFolder.h"
#include "common/ThreadShared.h"
#include "platform/db/DbConnection.h"

#include <algorithm>

namespace impexp {

ImpExpContext::ImpExpContext()
{
    ColumnMapping::Reset(gColumnMapping);
}

ImpExpContext::~ImpExpContext()
{
    closeWindows();
}

ImpExpContext &ImpExpContext::current()
{
    return ThreadShared<ImpExpContext>::current();
}

void ImpExpContext::acquire()
{
    ThreadShared<ImpExpContext>::acquire();
}

void ImpExpContext::release()
{
    ThreadShared<ImpExpContext>::release();
}

QString ImpExpContext::defaultLogFile()
{
    return programFilePath(QStringLiteral("ImportExport.log"));
}

QString ImpExpContext::logFile() const
{
    return gLogFile.isEmpty() ? defaultLogFile() : gLogFile;
}

void ImpExpContext::writeLog(const QString &line, bool timeStamp) const
{
    gUtility.WriteLog(logFile(), line, timeStamp, true);
}

void ImpExpContext::logError(const ErrorRecord &error, const QString &text, bool showBox) const
{
    gUtility.LogError(logFile(), error, text, showBox, true);
}

int ImpExpContext::showMessage(const QString &text, int style) const
{
    return gUtility.ShowMessage(text, style);
}

namespace {

void openIfClosed(std::unique_ptr<DbConnection> &connection, const QString &connectionString)
{
    if (!connection)
        connection = std::make_unique<DbConnection>();
    if (connection->isOpen())
        return;
    if (!connection->open(connectionString))
        throw ErrorException(-2147467259, connection->lastError(), QStringLiteral("QOVAImpExp"));
}

} // namespace

void ImpExpContext::openConnections()
{
    openIfClosed(gRemoteConnection, gRemoteDBString);
    if (atClient())
        openIfClosed(gLocalConnection, gClientDBString);
}

void ImpExpContext::closeConnections()
{
    if (gRemoteConnection)
        gRemoteConnection->close();
    if (gLocalConnection)
        gLocalConnection->close();
}

DbConnection &ImpExpContext::connectionFor(qint32 importTo) const
{
    const bool local = importTo == LocalFolder || importTo == LocalGroup;
    DbConnection *connection = local ? gLocalConnection.get() : gRemoteConnection.get();
    if (!connection || !connection->isOpen())
        throw ErrorException(3704, QStringLiteral("Operation is not allowed when the object is closed."),
                             QStringLiteral("QOVAImpExp"));
    return *connection;
}

void ImpExpContext::addWindow(QWidget *window)
{
    m_windows.removeAll(nullptr);
    m_windows.append(window);
}

void ImpExpContext::closeWindows()
{
    // Topmost first: the mapping dialog and the picker lie over the wizard.
    const QList<QPointer<QWidget>> windows = m_windows;
    m_windows.clear();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        if (*it)
            (*it)->close();
    }
}

} // namespace impexp
