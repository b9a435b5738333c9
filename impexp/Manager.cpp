#include "impexp/Manager.h"

#include "impexp/frmExport.h"
#include "impexp/frmImport.h"
#include "platform/com/ComRegistry.h"
#include "platform/db/DbConnection.h"
#include "platform/sink/MessageSink.h"
#include "util/TextReaders.h"

#include <QApplication>
#include <QScopeGuard>

namespace impexp {

namespace {

ImpExpContext &context()
{
    return ImpExpContext::current();
}

QWidget *owner()
{
    return QApplication::activeWindow();
}

} // namespace

void Manager::registerClass()
{
    ComRegistry::registerClass(QString::fromLatin1(ProgID), [] { return std::make_unique<Manager>(); });
}

Manager::Manager(QObject *parent) : QObject(parent)
{
    ImpExpContext::acquire();
}

Manager::~Manager()
{
    ImpExpContext::release();
}

QString Manager::LogFile() const
{
    return context().gLogFile;
}

void Manager::setLogFile(const QString &path)
{
    context().gLogFile = path;
}

void Manager::Init(const QString &p_ClientDBString, const QString &p_RemoteDBString, qint32 p_Runfor,
                   const QString &LogFile)
{
    ImpExpContext &ctx = context();
    const bool done = trapped(QStringLiteral("QOVAImpExp: Error occured. Sub: Init, Module: Manager"), false, [&] {
        ctx.gInitDone = false;
        ctx.gLogFile = TextReaders::trimBlanks(LogFile);
        if (ctx.gLogFile.isEmpty())
            ctx.gLogFile = ImpExpContext::defaultLogFile();
        ctx.writeLog(QStringLiteral("QOVAImpExp: Starting initialization routine..."), true);
        ctx.gRemoteConnection = std::make_unique<DbConnection>();
        ctx.gRemoteDBString = p_RemoteDBString;
        if (!ctx.gRemoteConnection->open(p_RemoteDBString)) {
            ctx.writeLog(QStringLiteral("QOVAImpExp: Could not connect the remote database with the specified parameters."),
                         true);
            return;
        }
        ctx.gRunFor = p_Runfor;
        ctx.gLocalConnection.reset();
        if (ctx.atClient()) {
            ctx.gLocalConnection = std::make_unique<DbConnection>();
            ctx.gClientDBString = p_ClientDBString;
            if (!ctx.gLocalConnection->open(p_ClientDBString)) {
                ctx.closeConnections();
                ctx.writeLog(QStringLiteral("QOVAImpExp: Could not connect the local database with the specified parameters."),
                             true);
                return;
            }
        }
        ctx.closeConnections();
        ctx.writeLog(QStringLiteral("QOVAImpExp: Initialization routine completed....."), true);
        ctx.gInitDone = true;
    });
    if (!done) {
        ctx.closeConnections();
        ctx.gInitDone = false;
    }
}

bool Manager::initialised(const QString &logLine)
{
    ImpExpContext &ctx = context();
    if (ctx.gInitDone)
        return true;
    ctx.showMessage(QStringLiteral("Initialisation routine for the DLL has not been done."), MessageSink::Critical);
    ctx.writeLog(logLine);
    return false;
}

bool Manager::checkUser(const QString &sql, const QString &box, const QString &logLine)
{
    ImpExpContext &ctx = context();
    const std::optional<DbResultSet> rows = ctx.gRemoteConnection->query(sql, {ctx.gUserID});
    if (!rows)
        throw ErrorException(-2147217900, ctx.gRemoteConnection->lastError(), QStringLiteral("QOVAImpExp"));
    if (rows->isEmpty()) {
        ctx.showMessage(box, MessageSink::Critical);
        ctx.writeLog(logLine);
        ctx.closeConnections();
        return false;
    }
    // Any other value than 0 counts as administrator; NULL as none.
    const QVariant admin = rows->value(0);
    ctx.gIsAdmin = !admin.isNull() && admin.toInt() != 0 ? Administrator : GeneralUser;
    return true;
}

qint32 Manager::ImportContacts(qint32 User_ID)
{
    qint32 result = 0;
    // The connections are open only while a window is.
    const auto closed = qScopeGuard([] { context().closeConnections(); });
    trapped(QStringLiteral("QOVAImpExp: Error occured. Sub: ImportContacts, Module: Manager"), false, [&] {
        ImpExpContext &ctx = context();
        ctx.gUserID = User_ID;
        if (!initialised(QStringLiteral(
                "QOVAImpExp: Could not load edit contacts because initialisation routine not completed....")))
            return;
        ctx.openConnections();
        if (!checkUser(QStringLiteral("SELECT ADMIN FROM SMS_USERS WHERE  DISABLED = 0 AND DELETED =  0  AND ID = ?"),
                       QStringLiteral("User has been either deleted or disabled."),
                       QStringLiteral("QOVAImpExp: User has been either deleted or disabled.")))
            return;
        ctx.closeConnections(); // the wizard opens them again
        frmImport wizard(owner());
        wizard.exec();
        result = 1;
    });
    return result;
}

qint32 Manager::ExportContacts(qint32 User_ID)
{
    qint32 result = 0;
    const auto closed = qScopeGuard([] { context().closeConnections(); });
    trapped(QStringLiteral("QOVAImpExp: Error occured. Sub: ExportContacts, Module: Manager"), false, [&] {
        ImpExpContext &ctx = context();
        ctx.gUserID = User_ID;
        if (!initialised(QStringLiteral(
                "QOVAImpExp: Could not load export contacts because initialisation routine not completed....")))
            return;
        ctx.openConnections();
        if (!ctx.atClient()
            && !checkUser(QStringLiteral("SELECT ADMIN FROM SMS_USERS WHERE  DISABLED = 0 AND DELETED = 0  AND ID = ?"),
                          QStringLiteral("User has been either deleted or disabled"),
                          QStringLiteral("QOVAImpExp: Cannot Export. Could not open specified database.")))
            return;
        frmExport window(owner());
        window.exec();
        result = 1;
    });
    return result;
}

} // namespace impexp
