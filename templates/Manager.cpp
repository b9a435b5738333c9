#include "templates/Manager.h"

#include "platform/com/ComRegistry.h"
#include "platform/db/DbConnection.h"
#include "platform/sink/MessageSink.h"
#include "templates/TemplateRepository.h"
#include "templates/frmNewTemplate.h"
#include "templates/frmSelectFolder.h"
#include "templates/frmTemplateList.h"
#include "util/TextReaders.h"

#include <QApplication>

namespace templates {

namespace {

TemplatesContext &context()
{
    return TemplatesContext::current();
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
    TemplatesContext::acquire();
}

Manager::~Manager()
{
    TemplatesContext::release();
}

QString Manager::SelectedTemplate() const
{
    return context().gSelectedTemplate;
}

bool Manager::initialised(const char *message)
{
    TemplatesContext &ctx = context();
    if (ctx.gInitDone)
        return true;
    ctx.showMessage(QString::fromLatin1(message), MessageSink::Critical);
    ctx.writeLog(QStringLiteral("Template: Could not load templates.Initialisation routine not completed...."), false);
    return false;
}

bool Manager::mayModify(qint32 userId, const char *refusal)
{
    TemplatesContext &ctx = context();
    ctx.gUserID = QString::number(userId);
    ctx.readRights();
    if (ctx.isAdmin())
        return true;
    ctx.showMessage(QString::fromLatin1(refusal), MessageSink::Exclamation);
    return false;
}

qint16 Manager::Init(const QString &p_DBString, const QString &p_DbType, qint16 p_CalledFrom, const QString &p_UserID,
                     const QString &p_LogFile)
{
    TemplatesContext &ctx = context();
    qint16 result = 0;
    trapped(QStringLiteral("Template: Unable to initialise Manage Contacts DLL....."), false, [&] {
        ctx.gInitDone = 0;
        ctx.gLogFile = TextReaders::trimBlanks(p_LogFile);
        if (ctx.gLogFile.isEmpty())
            ctx.gLogFile = TemplatesContext::defaultLogFile();
        ctx.writeLog(QStringLiteral("Template: Starting initialization routine..."));
        ctx.gDBString = p_DBString;
        ctx.gDBType = p_DbType;
        ctx.gCalledFrom = p_CalledFrom;
        ctx.gUserID = p_UserID;
        QString error;
        if (!ctx.openConnection(ctx.gDBString, &error)) {
            ctx.writeLog(QStringLiteral("Template: Could not connect the remote database with the specified parameters."));
            return;
        }
        if (!ctx.commands().InitAdoCommands(&error))
            ctx.logError(ErrorRecord{-2147217900, error, 0, QStringLiteral("QOVAMsgTemplates")},
                         QStringLiteral("Template: Error occurred while initialising ADO commands.Sub:InitAdoCommands()"),
                         false);
        ctx.readRights();
        ctx.writeLog(QStringLiteral("Template: Initialization routine completed....."));
        ctx.gInitDone = 1;
        result = 1;
    });
    return result;
}

qint16 Manager::LoadTemplates(qint32 p_UserID, qint16 p_LoadFor)
{
    qint16 result = 0;
    trapped(QStringLiteral("Template: Error occurred while laoding "), false, [&] {
        if (!initialised("Initialization routine for the DLL has not been done."))
            return;
        TemplatesContext &ctx = context();
        ctx.gLoadFor = p_LoadFor;
        ctx.gUserID = QString::number(p_UserID);
        ctx.readRights();
        ctx.gSelectedTemplate.clear();
        if (p_LoadFor == Management) {
            // Lives on by itself until the user closes it.
            auto *list = new frmTemplateList(nullptr, owner());
            list->setAttribute(Qt::WA_DeleteOnClose);
            list->show();
            result = 1;
            return;
        }
        frmTemplateList list(owner());
        list.exec();
        result = 1;
    });
    return result;
}

template <class Editor, class Setup>
qint16 Manager::showEditor(const QString &errorText, qint32 userId, const char *refusal, Setup setup)
{
    qint16 result = 0;
    trapped(errorText, false, [&] {
        if (!initialised("Initialisation routine for the DLL has not been done.") || !mayModify(userId, refusal))
            return;
        Editor editor(owner());
        setup(editor);
        editor.exec();
        result = 1;
    });
    return result;
}

qint16 Manager::AddTemplate(qint32 p_UserID, qint32 p_FolderID)
{
    return showEditor<frmNewTemplate>(QStringLiteral("Template:Error occurred while adding Templates. Sub:AddTemplate()"),
                                      p_UserID, "You do not have rights for adding templates.",
                                      [&](frmNewTemplate &editor) {
                                          editor.Mode = 0;
                                          editor.Folder_id = p_FolderID;
                                      });
}

qint16 Manager::EditTemplate(qint32 p_UserID, qint32 p_TemplateID, qint32 p_FolderID)
{
    return showEditor<frmNewTemplate>(QStringLiteral("Template:Error occurred while editing Templates. Sub:EditTemplate()"),
                                      p_UserID, "You do not have rights for modifying templates.",
                                      [&](frmNewTemplate &editor) {
                                          editor.Mode = 1;
                                          editor.ID = p_TemplateID;
                                          editor.Folder_id = p_FolderID;
                                      });
}

qint16 Manager::AddTemplateFolder(qint32 p_UserID, qint32 p_ParentFolderID)
{
    return showEditor<frmSelectFolder>(
        QStringLiteral("Template:Error occurred while adding folders. Sub:AddTemplateFolder()"), p_UserID,
        "You do not have rights for modifying templates.", [&](frmSelectFolder &editor) {
            editor.Mode = 0;
            editor.ParentFolderId = p_ParentFolderID;
        });
}

qint16 Manager::EditTemplateFolder(qint32 p_UserID, qint32 p_FolderID)
{
    return showEditor<frmSelectFolder>(
        QStringLiteral("Template:Error occurred while editing Template folders. Sub:EditTemplateFolder()"), p_UserID,
        "You do not have rights for modifying templates.", [&](frmSelectFolder &editor) {
            editor.Mode = 1;
            editor.ID = p_FolderID;
        });
}

} // namespace templates
