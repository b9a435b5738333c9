#pragma once

#include "platform/db/DbCommand.h"
#include "platform/db/DbInsertCommand.h"
#include "platform/db/DbResultSet.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class DbConnection;

namespace templates {

// The component's statements, prepared once per Init on its connection and
// shared by its windows. Every value is bound, every text as QString, so
// national characters survive in every dialect. The members throw
// ErrorException on a database failure.
class TemplateRepository
{
public:
    explicit TemplateRepository(DbConnection &connection);

    // Prepares the commands in order and stops at the first that fails:
    // false with *error, the ones before it usable.
    bool InitAdoCommands(QString *error);

    qint32 CountTemplates(qint32 folderId);
    DbResultSet SelectFolders();
    // The new template's id, as the insert hands it back.
    qint32 InsertTemplate(const QString &name, const QString &text, qint32 folderId);
    bool TemplateNameUsedByOther(const QString &name, qint32 id);
    bool TemplateNameUsed(const QString &name);
    void UpdateTemplate(const QString &name, const QString &text, qint32 id);
    DbResultSet SelectTemplate(qint32 id); // NAME, MSG_TEXT, FOLDER_ID
    bool FolderNameUsed(const QString &name);
    bool FolderNameUsedByOther(const QString &name, qint32 id);
    qint32 InsertFolder(const QString &name, qint32 parentFolderId);
    void UpdateFolder(const QString &name, qint32 id);
    DbResultSet SelectFolder(qint32 id); // NAME, PARENTFOLDERID
    // ADMIN of the user; nullopt when the user has no row.
    std::optional<QVariant> SelectAdmin(qint32 userId);

    // A folder with its templates, in one transaction with the check for
    // child folders: false (nothing deleted) when it has some. On a failure
    // everything is rolled back before the throw.
    bool DeleteFolder(qint32 folderId);
    // Templates in the given order, in one transaction.
    void DeleteTemplates(const QList<qint32> &ids);

    // A field of the current row: throws at EOF (no such record) and on NULL.
    static QVariant requiredValue(const DbResultSet &row, const char *field);

    static constexpr auto CountTemplatesSql = "SELECT COUNT(1) FROM SMS_TEMPLATES WHERE FOLDER_ID = ?";
    static constexpr auto SelectFoldersSql = "SELECT ID, NAME ,PARENTFOLDERID FROM SMS_TEMPLATEFOLDERS";
    static constexpr auto TemplateNameUsedByOtherSql = "SELECT 1 FROM SMS_TEMPLATES WHERE NAME = ? AND ID <> ? ";
    static constexpr auto TemplateNameUsedSql = "SELECT 1 FROM SMS_TEMPLATES WHERE NAME = ?";
    static constexpr auto UpdateTemplateSql = "UPDATE SMS_TEMPLATES SET NAME = ? , MSG_TEXT = ? WHERE ID = ?";
    static constexpr auto DeleteTemplateSql = "DELETE FROM SMS_TEMPLATES WHERE ID = ?";
    static constexpr auto SelectTemplateSql = "SELECT NAME , MSG_TEXT , FOLDER_ID FROM SMS_TEMPLATES WHERE ID = ?";
    static constexpr auto FolderNameUsedSql = "SELECT 1 FROM SMS_TEMPLATEFOLDERS WHERE NAME = ?";
    static constexpr auto FolderNameUsedByOtherSql = "SELECT 1 FROM SMS_TEMPLATEFOLDERS WHERE NAME = ? AND ID <> ?";
    static constexpr auto UpdateFolderSql = "UPDATE SMS_TEMPLATEFOLDERS SET NAME = ? WHERE ID = ?";
    static constexpr auto SelectFolderSql = "SELECT NAME , PARENTFOLDERID FROM SMS_TEMPLATEFOLDERS WHERE ID = ?";
    static constexpr auto CountSubfoldersSql = "SELECT COUNT(1) FROM SMS_TEMPLATEFOLDERS WHERE PARENTFOLDERID = ?";
    static constexpr auto DeleteFolderTemplatesSql = "DELETE FROM SMS_TEMPLATES WHERE FOLDER_ID = ?";
    static constexpr auto DeleteFolderSql = "DELETE FROM SMS_TEMPLATEFOLDERS WHERE ID = ?";
    static constexpr auto SelectAdminSql = "SELECT ADMIN FROM SMS_USERS WHERE ID = ?";
    // The grid's listing of a folder's templates.
    static constexpr auto ListTemplatesSql = "SELECT ID, FOLDER_ID , NAME ,MSG_TEXT FROM SMS_TEMPLATES WHERE FOLDER_ID = ?";

private:
    DbResultSet rows(DbCommand &command, const QVariantList &values);
    bool anyRow(DbCommand &command, const QVariantList &values);
    qint32 count(DbCommand &command, const QVariantList &values);
    void run(DbCommand &command, const QVariantList &values);
    qint32 insert(DbInsertCommand &command, const QVariantList &values);

    DbConnection &m_connection;
    DbCommand adoCmdCountTemplates;
    DbCommand adoCmdSelectFolders;
    DbInsertCommand adoCmdInsertTemplate;
    DbCommand adoCmdTemplateNameUsedByOther;
    DbCommand adoCmdTemplateNameUsed;
    DbCommand adoCmdUpdateTemplate;
    DbCommand adoCmdDeleteTemplate;
    DbCommand adoCmdSelectTemplate;
    DbCommand adoCmdFolderNameUsed;
    DbCommand adoCmdFolderNameUsedByOther;
    DbInsertCommand adoCmdInsertFolder;
    DbCommand adoCmdUpdateFolder;
    DbCommand adoCmdSelectFolder;
    DbCommand adoCmdCountSubfolders;
    DbCommand adoCmdDeleteFolderTemplates;
    DbCommand adoCmdDeleteFolder;
    DbCommand adoCmdSelectAdmin;
};

} // namespace templates
