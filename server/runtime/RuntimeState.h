#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <memory>

class IBaseData;
class QObject;

// The parts of a connection string as ParseConnectionString leaves them.
struct ParsedConnection {
    QString ServerDBMSName;
    QString ServerDBHost;
    QString ServerDBName;
    QString ServerDBUser;
    QString ServerDBPassword;
    QString ServerDBPort;
    QString ServerDBService;
    QString ServerDBProtocol;
};

// The management program's shared state, for the whole process. Written and
// read on the GUI thread, with one exception: ServerLogFile is also read on
// component threads, where a headless server logs a message box through
// Service::LogLine. The start sequence sets it once, before any component
// starts, and nothing changes it afterwards, so those reads need no lock.
// Components get every other value as copies passed to them when they start.
// The other subsystems' names for the same items:
// ServerConnectionString = ServerDBString, ServerLogPath = ServerLogFile,
// SystemUserId = SysUserID, LoggedInUserId = CurrentUserID, ConsoleLoggedIn
// = LoggedIn, StartStopResult = RequestResult, DataAccess = BaseData,
// ServerDBServiceName = parsed.ServerDBService.
class RuntimeState
{
public:
    static RuntimeState &instance();
    // A fresh state (tests; one start-up per process otherwise).
    static void reset();

    QString ServerLogFile;
    QString ErpDBString;
    QString ErpDBType;
    QString ServerDBString;
    QString ServerDBType;
    bool FirstRun = false;
    QString AppVersion;

    qint32 SysUserID = 0;
    qint32 CurrentUserID = 0;
    QString CurrentUserFullName;
    bool LoggedIn = false;

    std::shared_ptr<IBaseData> BaseData;
    // The address book and templates objects the console shares (null when
    // their component is not available).
    std::shared_ptr<QObject> AddressBook;
    std::shared_ptr<QObject> Templates;
    // The import/export manager: made on first use, released at shut-down.
    std::shared_ptr<QObject> ImpExp;

    // No screen: boxes are logged and answered with their default button.
    bool Headless = false;

    ParsedConnection parsed;
    QString ErpSchemaUser;
    QString ErpSchemaPassword;

    // Message counters of CountMessagesByStatus.
    qint32 UnsentCount = 0;
    qint32 PendingCount = 0;
    qint32 FailedCount = 0;
    qint32 SentCount = 0;
    qint32 ReceivedCount = 0;

    // Result of the last start or stop request: 1 carried out, 0 not.
    QVariant RequestResult;

    QString CurrentNodeType;
    QString CurrentNodeID;
    // Tag of the last clicked tree node or list item (a keyword processor's
    // TYPE, else empty); read by the context menu.
    QString CurrentNodeTag;

    // SMS_SERVERSETTINGS.AUTOSHUTDOWN as the start sequence read it.
    QString ShutdownScheduleText;

private:
    RuntimeState() = default;
};
