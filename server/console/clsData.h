#pragma once

#include "server/console/IBaseData.h"

#include "server/console/DataConnection.h"

#include <QString>
#include <QVariantList>

// IBaseData over one connection of its own, opened with the server
// connection string when the object is made and kept until it goes; a lost
// connection is opened again by the next call (DataConnection), the lost and
// back lines going through `log`. Ids,
// codes and the category are bound, never written into the statement: ids as
// 32-bit whole numbers, codes and the category as text. Only GetJobs depends
// on the dialect word.
class clsData : public IBaseData
{
public:
    clsData(const QString &connectionString, const QString &dbType, DataConnection::LogLine log = {});

    bool isOpen() const { return m_connection.isOpen(); }
    QString openError() const { return m_openError; }
    // Closed for good: every Get gives no result set, the updates false.
    void close() { m_connection.close(); }

    std::optional<DbResultSet> GetUserData(const QVariant &id = QVariant()) override;
    std::optional<DbResultSet> GetAccountData(const QVariant &id = QVariant()) override;
    std::optional<DbResultSet> GetServiceData(const QVariant &id = QVariant()) override;
    std::optional<DbResultSet> GetSettingsData(const QVariant &id = QVariant()) override;
    std::optional<DbResultSet> GetContactsInFolder(const QVariant &folderId) override;
    bool UpdateMessage(const QString &statement) override;
    bool UpdateAccountStatus(qint32 id, qint16 state) override;
    std::optional<DbResultSet> GetDeletedUserData() override;
    std::optional<DbResultSet> GetDeletedAccountData() override;
    std::optional<DbResultSet> GetDeletedServiceData() override;
    std::optional<DbResultSet> GetDeletedRuleData() override;
    std::optional<DbResultSet> GetUserGroups(const QVariant &userId) override;
    std::optional<DbResultSet> GetGroupData(const QVariant &id = QVariant()) override;
    std::optional<DbResultSet> GetGroupMembers(const QVariant &groupId) override;
    std::optional<DbResultSet> GetRuleData(const QVariant &id = QVariant()) override;
    std::optional<DbResultSet> GetFoldersData(const QVariant &id = QVariant()) override;
    std::optional<DbResultSet> GetGroupsInFolder(const QVariant &folderId) override;
    std::optional<DbResultSet> GetJobs(const QVariant &id = QVariant()) override;
    std::optional<DbResultSet> GetTemplateFolders(const QVariant &id = QVariant()) override;
    std::optional<DbResultSet> GetRemoteContactCategories(const QVariant &category = QVariant()) override;
    std::optional<DbResultSet> GetRemoteEvents(const QVariant &eventCode = QVariant()) override;
    std::optional<DbResultSet> GetRemoteEventTasks(const QVariant &eventCode) override;
    std::optional<DbResultSet> GetRemoteTasks(const QVariant &taskCode = QVariant()) override;

    // The statement texts, "?" where the value is bound; withArgument picks
    // the one-record form. Trailing blanks belong to the texts.
    static QString userStatement(bool withArgument);
    static QString accountStatement(bool withArgument);
    static QString serviceStatement(bool withArgument);
    static QString settingsStatement(bool withArgument);
    static QString contactsInFolderStatement();
    static QString accountStatusStatement();
    static QString deletedUserStatement();
    static QString deletedAccountStatement();
    static QString deletedServiceStatement();
    static QString deletedRuleStatement();
    static QString userGroupsStatement();
    static QString groupStatement(bool withArgument);
    static QString groupMembersStatement();
    static QString ruleStatement(bool withArgument);
    static QString foldersStatement(bool withArgument);
    static QString groupsInFolderStatement();
    // The GetJobs statement for the dialect word; empty for an unknown word.
    static QString jobsStatement(const QString &dbType, bool withId);
    static QString templateFoldersStatement(bool withArgument);
    static QString contactCategoriesStatement(bool withArgument);
    static QString remoteEventsStatement(bool withArgument);
    static QString remoteEventTasksStatement();
    static QString remoteTasksStatement(bool withArgument);

    // A record id as the statements bind it: a 32-bit whole number, else
    // ErrorException 13 "Type mismatch".
    static qint32 recordId(const QVariant &id);
    // An event or task code as the statements bind it: its text, else
    // ErrorException 13 "Type mismatch" for an empty one.
    static QString codeText(const QVariant &code);

private:
    std::optional<DbResultSet> GetRecordset(const QString &sql, const QVariantList &parameters = {});
    // The all-rows statement without an argument, else the one-record
    // statement with the id bound as a whole number or the code as text.
    std::optional<DbResultSet> byId(const QVariant &id, const QString &all, const QString &one);
    std::optional<DbResultSet> byCode(const QVariant &code, const QString &all, const QString &one);

    // A statement that changes data, once: false when it failed or the
    // connection could not be opened again.
    bool update(const QString &sql, const QVariantList &parameters = {});

    DataConnection m_connection;
    QString m_dbType;
    QString m_openError;
};
