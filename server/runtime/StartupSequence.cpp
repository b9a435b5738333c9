#include "server/runtime/StartupSequence.h"

#include "common/ErrorRecord.h"
#include "common/ProgramFolder.h"
#include "platform/com/ComRegistry.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbInsertCommand.h"
#include "platform/registry/RegistryFile.h"
#include "platform/sink/MessageSink.h"
#include "server/console/clsData.h"
#include "server/runtime/ComponentObject.h"
#include "server/runtime/ConnectionStringParser.h"
#include "server/runtime/RunningComponents.h"
#include "server/runtime/RuntimeState.h"
#include "server/runtime/ServerSettings.h"
#include "server/runtime/SystemTables.h"
#include "server/runtime/Service.h"
#include "server/runtime/UserPassword.h"
#include "util/clsRegQOVA.h"
#include "util/clsUtility.h"

#include <QObject>

namespace {

const int RuntAtServer = 1;
const int ServerApp = 0;

void log(const char *text)
{
    Service::LogLine(QString::fromLatin1(text));
}

QString initialSystemPassword()
{
    const std::optional<RegistryValue> v = RegistryFile().value(
        clsRegQOVA().keyPath(), QString::fromLatin1(StartupSequence::InitialSystemPasswordValue));
    if (!v || v->type != RegistryValue::String || v->text.isEmpty())
        return QString::fromLatin1(StartupSequence::DefaultSystemPassword);
    return v->text;
}

// A component of the console that the server initialises; not there yet
// when its ProgID is not registered.
std::shared_ptr<QObject> initComponent(const char *progId, const QVariantList &arguments)
{
    std::unique_ptr<QObject> object = RunningComponents::instance().registry().create(QString::fromLatin1(progId));
    if (!object) {
        Service::LogLine(QStringLiteral(" Component %1 is not available.").arg(QString::fromLatin1(progId)));
        return nullptr;
    }
    ComponentObject::invoke(*object, "Init", arguments);
    return std::shared_ptr<QObject>(std::move(object));
}

} // namespace

bool StartupSequence::Main(const Hooks &hooks)
{
    RuntimeState &s = RuntimeState::instance();
    if (hooks.anotherInstanceRunning && hooks.anotherInstanceRunning()) {
        Service::ShowServerMessage(
            QStringLiteral("An instance of ORVANTE Notification Server is already running. Please close that instance "
                           "first in order to start the ORVANTE Notification Server."),
            MessageSink::Information);
        return false;
    }
    try {
        const clsUtility util;
        s.ServerLogFile = programFilePath(QStringLiteral("QOVA.log"));
        Service::AppendLogLine(s.ServerLogFile, QStringLiteral(" "));
        log(" ORVANTE Notification server is starting up...");

        log(" Reading ORVANTE registry settings...");
        s.ErpDBString = util.DBString_ORVANTE(false);
        s.ErpDBType = util.DBType_ORVANTE().toUpper();
        if (s.ErpDBString.trimmed().isEmpty()) {
            log(" The ORVANTE database is not yet configured.");
            Service::ShowServerMessage(
                QStringLiteral("The ORVANTE database is not yet configured. Please configure the ORVANTE database first."),
                MessageSink::Exclamation);
            return false;
        }

        log(" ORVANTE registry settings reading complete");
        log(" Reading Notification Server registry settings...");
        s.ServerDBString = util.DBString();
        s.ServerDBType = util.DBType().toUpper();
        s.FirstRun = s.ServerDBString.trimmed().isEmpty();
        log(" Notification Server registry settings complete");

        if (s.FirstRun) {
            log(" First run of Notification Server detected...");
            log(" Attempting to copy ORVANTE registry settings...");
            if (ServerSettings::CopyErpSettings() != 1) {
                log(" Could not copy ORVANTE registry settings");
                return false;
            }
            log(" ORVANTE registry settings copied");
            s.ServerDBString = util.DBString();
            s.ServerDBType = util.DBType().toUpper();
        }

        ConnectionStringParser::ParseConnectionString(s.ServerDBString, s.ServerDBType, s.parsed);

        // The stored settings stay as they are: clearing any of them would
        // make the next start use the wrong dialect.
        if (!ServerSettings::TestConnection(s.ServerDBString)) {
            log(" Could not connect to Notification Server database");
            Service::ShowServerMessage(
                QStringLiteral("Could not connect to the Notification Server database. Please verify database settings "
                               "from ORVANTE and run Notification Server again.")
                    + QStringLiteral("\r\n\r\n") + ConnectionStringParser::DatabaseInfoText(s.ServerDBType, s.parsed),
                MessageSink::Exclamation);
            return false;
        }

        // Before any component starts: the workers prepare their statements
        // on these tables.
        EnsureSystemTables();

        s.AppVersion = util.AppVersion();
        auto data = std::make_shared<clsData>(s.ServerDBString, s.ServerDBType,
                                              [](const QString &line) { Service::LogLine(line); });
        if (!data->isOpen())
            throw ErrorException(-2147467259, data->openError(), QStringLiteral("clsData"));
        s.BaseData = data;
        EnsureSystemUser();
        InitComponents(hooks);
        return true;
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("An error has occured while starting the Server. Sub Main()"), false);
        return false;
    }
}

void StartupSequence::EnsureSystemUser()
{
    RuntimeState &s = RuntimeState::instance();
    try {
        DbConnection db;
        if (!db.open(s.ServerDBString))
            throw ErrorException(-2147467259, db.lastError(), QStringLiteral("EnsureSystemUser"));
        // A soft-deleted SYSTEM row counts as well.
        std::optional<DbResultSet> users =
            db.query(QStringLiteral("SELECT * FROM SMS_USERS WHERE NAME = ? ORDER BY ID"), {QStringLiteral("SYSTEM")});
        if (!users)
            throw ErrorException(-2147217900, db.lastError(), QStringLiteral("EnsureSystemUser"));
        if (users->isEof()) {
            log(" Creating SYSTEM user...");
            DbInsertCommand insert(db);
            if (!insert.prepare(QStringLiteral("SMS_USERS"),
                                {QStringLiteral("NAME"), QStringLiteral("FULLNAME"), QStringLiteral("PASSWORD"),
                                 QStringLiteral("CREDIT_LIMIT"), QStringLiteral("Admin"), QStringLiteral("Disabled")}))
                throw ErrorException(-2147217900, insert.lastError(), QStringLiteral("EnsureSystemUser"));
            const std::optional<qint64> id =
                insert.execute({QStringLiteral("SYSTEM"), QStringLiteral("SYSTEM USER"),
                                UserPassword::hash(initialSystemPassword()), -1, 1, 0});
            if (!id)
                throw ErrorException(-2147217900, insert.lastError(), QStringLiteral("EnsureSystemUser"));
            s.SysUserID = qint32(*id);
            log(" SYSTEM user created.");
        } else {
            s.SysUserID = users->toInt(QStringLiteral("ID"));
        }

        std::optional<DbResultSet> settings = db.query(QStringLiteral("SELECT * FROM SMS_SERVERSETTINGS"));
        if (!settings)
            throw ErrorException(-2147217900, db.lastError(), QStringLiteral("EnsureSystemUser"));
        if (settings->isEof()) {
            // RECEIVE_INTERVAL is set, or the processor would never start.
            if (!db.execute(QStringLiteral("INSERT INTO SMS_SERVERSETTINGS (AUTOSHUTDOWN, RECEIVE_INTERVAL, VERSION) "
                                           "VALUES (?, ?, ?)"),
                            {QStringLiteral(""), 5, s.AppVersion.isNull() ? QStringLiteral("") : s.AppVersion}))
                throw ErrorException(-2147217900, db.lastError(), QStringLiteral("EnsureSystemUser"));
        }
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error occured while creating SYSTEM settings."), false);
    }
}

void StartupSequence::EnsureSystemTables()
{
    const RuntimeState &s = RuntimeState::instance();
    try {
        DbConnection db;
        if (!db.open(s.ServerDBString))
            throw ErrorException(-2147467259, db.lastError(), QStringLiteral("EnsureSystemTables"));
        const QStringList created = SystemTables::ensure(db, s.ServerDBType);
        if (!created.isEmpty())
            Service::LogLine(QStringLiteral(" Created in the server database: ") + created.join(QStringLiteral(", ")));
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error occured while creating the server's own tables."), false);
    }
}

void StartupSequence::InitComponents(const Hooks &hooks)
{
    RuntimeState &s = RuntimeState::instance();
    s.AddressBook = initComponent(AddressBookProgID,
                                  {QStringLiteral(""), s.ServerDBString, RuntAtServer, s.ServerDBType, s.ServerLogFile});
    s.Templates = initComponent(TemplatesProgID, {s.ServerDBString, s.ServerDBType, ServerApp,
                                                  QString::number(s.CurrentUserID), s.ServerLogFile});
    if (hooks.showSplash)
        hooks.showSplash();
}
