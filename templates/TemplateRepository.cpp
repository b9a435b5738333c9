#include "templates/TemplateRepository.h"

#include "common/ErrorRecord.h"
#include "platform/db/DbConnection.h"

namespace templates {

namespace {

constexpr qint32 DatabaseError = -2147217900;
const QString Source = QStringLiteral("QOVAMsgTemplates");

[[noreturn]] void fail(const QString &error)
{
    throw ErrorException(DatabaseError, error, Source);
}

// Rolled back unless committed, so a throw in between undoes every statement.
class Transaction
{
public:
    explicit Transaction(DbConnection &connection) : m_connection(connection)
    {
        if (!m_connection.beginTransaction())
            fail(m_connection.lastError());
    }
    ~Transaction()
    {
        if (!m_committed)
            m_connection.rollback();
    }
    void commit()
    {
        if (!m_connection.commit())
            fail(m_connection.lastError());
        m_committed = true;
    }

private:
    DbConnection &m_connection;
    bool m_committed = false;
};

} // namespace

TemplateRepository::TemplateRepository(DbConnection &connection)
    : m_connection(connection),
      adoCmdCountTemplates(connection),
      adoCmdSelectFolders(connection),
      adoCmdInsertTemplate(connection),
      adoCmdTemplateNameUsedByOther(connection),
      adoCmdTemplateNameUsed(connection),
      adoCmdUpdateTemplate(connection),
      adoCmdDeleteTemplate(connection),
      adoCmdSelectTemplate(connection),
      adoCmdFolderNameUsed(connection),
      adoCmdFolderNameUsedByOther(connection),
      adoCmdInsertFolder(connection),
      adoCmdUpdateFolder(connection),
      adoCmdSelectFolder(connection),
      adoCmdCountSubfolders(connection),
      adoCmdDeleteFolderTemplates(connection),
      adoCmdDeleteFolder(connection),
      adoCmdSelectAdmin(connection)
{
}

QVariant TemplateRepository::requiredValue(const DbResultSet &row, const char *field)
{
    if (row.isEof())
        throw ErrorException(3021,
                             QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                            "Requested operation requires a current record."),
                             Source);
    const QVariant value = row.value(QString::fromLatin1(field));
    if (value.isNull())
        throw ErrorException(94, QStringLiteral("Invalid use of Null"), Source);
    return value;
}

bool TemplateRepository::InitAdoCommands(QString *error)
{
    const auto prepared = [error](DbCommand &command, const char *sql) {
        if (command.prepare(QString::fromLatin1(sql)))
            return true;
        if (error)
            *error = command.lastError();
        return false;
    };
    const auto preparedInsert = [error](DbInsertCommand &command, const char *table, QStringList columns,
                                        const char *sequence) {
        if (command.prepare(QString::fromLatin1(table), columns, QStringLiteral("ID"), QString::fromLatin1(sequence)))
            return true;
        if (error)
            *error = command.lastError();
        return false;
    };
    return prepared(adoCmdCountTemplates, CountTemplatesSql) && prepared(adoCmdSelectFolders, SelectFoldersSql)
        && preparedInsert(adoCmdInsertTemplate, "SMS_TEMPLATES",
                          {QStringLiteral("NAME"), QStringLiteral("MSG_TEXT"), QStringLiteral("FOLDER_ID")},
                          "SEQ_SMS_TEMPLATES")
        && prepared(adoCmdTemplateNameUsedByOther, TemplateNameUsedByOtherSql)
        && prepared(adoCmdTemplateNameUsed, TemplateNameUsedSql) && prepared(adoCmdUpdateTemplate, UpdateTemplateSql)
        && prepared(adoCmdDeleteTemplate, DeleteTemplateSql) && prepared(adoCmdSelectTemplate, SelectTemplateSql)
        && prepared(adoCmdFolderNameUsed, FolderNameUsedSql)
        && prepared(adoCmdFolderNameUsedByOther, FolderNameUsedByOtherSql)
        && preparedInsert(adoCmdInsertFolder, "SMS_TEMPLATEFOLDERS",
                          {QStringLiteral("NAME"), QStringLiteral("PARENTFOLDERID")}, "SEQ_SMS_TEMPLATEFOLDERS")
        && prepared(adoCmdUpdateFolder, UpdateFolderSql) && prepared(adoCmdSelectFolder, SelectFolderSql)
        && prepared(adoCmdCountSubfolders, CountSubfoldersSql)
        && prepared(adoCmdDeleteFolderTemplates, DeleteFolderTemplatesSql)
        && prepared(adoCmdDeleteFolder, DeleteFolderSql) && prepared(adoCmdSelectAdmin, SelectAdminSql);
}

DbResultSet TemplateRepository::rows(DbCommand &command, const QVariantList &values)
{
    std::optional<DbResultSet> result = command.executeQuery(values);
    if (!result)
        fail(command.lastError());
    return *std::move(result);
}

bool TemplateRepository::anyRow(DbCommand &command, const QVariantList &values)
{
    return !rows(command, values).isEmpty();
}

qint32 TemplateRepository::count(DbCommand &command, const QVariantList &values)
{
    const std::optional<QVariant> value = command.executeScalar(values);
    if (!value)
        fail(command.lastError());
    return value->toInt();
}

void TemplateRepository::run(DbCommand &command, const QVariantList &values)
{
    if (!command.execute(values))
        fail(command.lastError());
}

qint32 TemplateRepository::insert(DbInsertCommand &command, const QVariantList &values)
{
    const std::optional<qint64> id = command.execute(values);
    if (!id)
        fail(command.lastError());
    return qint32(*id);
}

qint32 TemplateRepository::CountTemplates(qint32 folderId)
{
    return count(adoCmdCountTemplates, {folderId});
}

DbResultSet TemplateRepository::SelectFolders()
{
    return rows(adoCmdSelectFolders, {});
}

qint32 TemplateRepository::InsertTemplate(const QString &name, const QString &text, qint32 folderId)
{
    return insert(adoCmdInsertTemplate, {name, text, folderId});
}

bool TemplateRepository::TemplateNameUsedByOther(const QString &name, qint32 id)
{
    return anyRow(adoCmdTemplateNameUsedByOther, {name, id});
}

bool TemplateRepository::TemplateNameUsed(const QString &name)
{
    return anyRow(adoCmdTemplateNameUsed, {name});
}

void TemplateRepository::UpdateTemplate(const QString &name, const QString &text, qint32 id)
{
    run(adoCmdUpdateTemplate, {name, text, id});
}

DbResultSet TemplateRepository::SelectTemplate(qint32 id)
{
    return rows(adoCmdSelectTemplate, {id});
}

bool TemplateRepository::FolderNameUsed(const QString &name)
{
    return anyRow(adoCmdFolderNameUsed, {name});
}

bool TemplateRepository::FolderNameUsedByOther(const QString &name, qint32 id)
{
    return anyRow(adoCmdFolderNameUsedByOther, {name, id});
}

qint32 TemplateRepository::InsertFolder(const QString &name, qint32 parentFolderId)
{
    return insert(adoCmdInsertFolder, {name, parentFolderId});
}

void TemplateRepository::UpdateFolder(const QString &name, qint32 id)
{
    run(adoCmdUpdateFolder, {name, id});
}

DbResultSet TemplateRepository::SelectFolder(qint32 id)
{
    return rows(adoCmdSelectFolder, {id});
}

std::optional<QVariant> TemplateRepository::SelectAdmin(qint32 userId)
{
    DbResultSet result = rows(adoCmdSelectAdmin, {userId});
    if (result.isEmpty())
        return std::nullopt;
    return result.value(0);
}

bool TemplateRepository::DeleteFolder(qint32 folderId)
{
    Transaction transaction(m_connection);
    if (count(adoCmdCountSubfolders, {folderId}) > 0)
        return false; // the rollback ends the transaction
    run(adoCmdDeleteFolderTemplates, {folderId});
    run(adoCmdDeleteFolder, {folderId});
    transaction.commit();
    return true;
}

void TemplateRepository::DeleteTemplates(const QList<qint32> &ids)
{
    Transaction transaction(m_connection);
    for (const qint32 id : ids)
        run(adoCmdDeleteTemplate, {id});
    transaction.commit();
}

} // namespace templates
