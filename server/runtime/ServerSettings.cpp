#include "server/runtime/ServerSettings.h"

#include "common/DBType.h"
#include "common/ErrorRecord.h"
#include "common/LogDate.h"
#include "common/SecretMask.h"
#include "platform/db/DbConnection.h"
#include "platform/registry/RegistryFile.h"
#include "platform/sink/MessageSink.h"
#include "server/runtime/ConnectionStringParser.h"
#include "server/runtime/RuntimeState.h"
#include "server/runtime/Service.h"
#include "util/clsUtility.h"

#include <QStringList>

namespace {

int fail(const QString &logText, const QString &message)
{
    const RuntimeState &s = RuntimeState::instance();
    Service::LogLine(logText);
    Service::ShowServerMessage(message + QStringLiteral("\r\n\r\n")
                                   + ConnectionStringParser::DatabaseInfoText(s.ServerDBType, s.parsed),
                               MessageSink::Exclamation);
    return 0;
}

} // namespace

bool ServerSettings::TestConnection(const QString &connectionString)
{
    DbConnection db;
    db.setConnectTimeout(15);
    if (!db.open(connectionString))
        return false;
    db.close();
    return true;
}

int ServerSettings::GetErpUserSchema()
{
    RuntimeState &s = RuntimeState::instance();
    try {
        // The string as stored, with its passwords masked.
        Service::AppendLogLine(s.ServerLogFile, logDateTime() + maskSecrets(s.ErpDBString));
        DbConnection db;
        if (!db.open(s.ErpDBString))
            throw ErrorException(-2147467259, db.lastError(), QStringLiteral("GetErpUserSchema"));
        std::optional<DbResultSet> rows =
            db.query(QStringLiteral("SELECT DB_USERNAME, DB_PASSWORD FROM GATEWAY.INSTALLATION"));
        if (!rows)
            throw ErrorException(-2147217900, db.lastError(), QStringLiteral("GetErpUserSchema"));
        if (rows->isEof())
            return 0;
        if (rows->isNull(QStringLiteral("DB_USERNAME")) || rows->isNull(QStringLiteral("DB_PASSWORD")))
            throw ErrorException(94, QStringLiteral("Invalid use of Null"), QStringLiteral("GetErpUserSchema"));
        s.ErpSchemaUser = rows->text(QStringLiteral("DB_USERNAME"));
        s.ErpSchemaPassword = clsUtility().Decode(rows->text(QStringLiteral("DB_PASSWORD")));
        return 1;
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error while getting ORVANTE user schema"), false);
        return 0;
    }
}

int ServerSettings::CopyErpSettings()
{
    RuntimeState &s = RuntimeState::instance();
    const clsUtility util;

    Service::LogLine(QStringLiteral(" Checking ORVANTE database connection..."));
    if (!TestConnection(s.ErpDBString))
        return fail(QStringLiteral(" Could not connect to the ORVANTE database."),
                    QStringLiteral("Could not connect to the ORVANTE database."));

    Service::LogLine(QStringLiteral(" Getting ORVANTE user schema..."));
    if (GetErpUserSchema() != 1)
        return fail(QStringLiteral(" Could not find ORVANTE user schema"),
                    QStringLiteral("Could not find ORVANTE user schema. Please check database settings from ORVANTE."));

    const QString dataSource = util.DBString_ORVANTE(true).split(u';').value(2);
    const bool mySql = DBType::dialectOf(s.ErpDBType) == DBType::Dialect::MySql;
    if (mySql)
        s.ServerDBString = clsUtility::BuildMySqlConnectionString(s.ErpSchemaUser, s.ErpSchemaPassword, dataSource);
    else
        s.ServerDBString = QStringLiteral("Provider=ORAOLEDB.ORACLE.1;User ID=") + s.ErpSchemaUser
            + QStringLiteral(";Password=") + s.ErpSchemaPassword + QStringLiteral(";Data Source=") + dataSource;

    Service::LogLine(QStringLiteral(" Detected ORVANTE user schema: ") + s.ErpSchemaUser);
    Service::LogLine(QStringLiteral(" ORVANTE database connection checking complete."));
    Service::LogLine(QStringLiteral(" Writing Notification Server registry settings..."));

    const bool written = util.WriteRegistry_QOVA(QStringLiteral("ConParam"), s.ServerDBString, true)
        && util.WriteRegistry_QOVA(QStringLiteral("DBType"), mySql ? QStringLiteral("MYSQL") : s.ErpDBType, false);
    if (!written) {
        Service::LogLine(QStringLiteral(" Could not write Notification Server registry settings"));
        Service::ShowServerMessage(QStringLiteral("Could not write the Notification Server registry settings to ")
                                       + RegistryFile::defaultPath() + u'.',
                                   MessageSink::Exclamation);
        return 0;
    }
    Service::LogLine(QStringLiteral(" Notification Server registry writing complete"));
    return 1;
}
