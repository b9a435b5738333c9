#include "server/runtime/DefaultRecords.h"

#include "common/ErrorRecord.h"
#include "common/JobSettings.h"
#include "common/NumberingNames.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbInsertCommand.h"
#include "server/runtime/RuntimeState.h"
#include "server/runtime/Service.h"

#include <QStringList>

namespace {

RuntimeState &state()
{
    return RuntimeState::instance();
}

void openServerDb(DbConnection &db)
{
    if (!db.open(state().ServerDBString))
        throw ErrorException(-2147467259, db.lastError(), QStringLiteral("DefaultRecords"));
}

[[noreturn]] void dbError(const QString &error)
{
    throw ErrorException(-2147217900, error, QStringLiteral("DefaultRecords"));
}

qint64 insertRow(DbConnection &db, const QString &table, const QStringList &columns, const QVariantList &values)
{
    DbInsertCommand insert(db);
    if (!insert.prepare(table, columns))
        dbError(insert.lastError());
    const std::optional<qint64> id = insert.execute(values);
    if (!id)
        dbError(insert.lastError());
    return *id;
}

void grant(DbConnection &db, qint64 accountId)
{
    if (!db.execute(QStringLiteral("INSERT INTO SMS_USERACCOUNT (USER_ID, ACCOUNT_ID) VALUES (?, ?)"),
                    {state().SysUserID, accountId}))
        dbError(db.lastError());
}

// Runs the work in one transaction; a failure rolls back and writes the block.
template <class F>
bool inTransaction(DbConnection &db, const QString &errorText, F &&work)
{
    try {
        openServerDb(db);
        if (!db.beginTransaction())
            dbError(db.lastError());
        work();
        if (!db.commit())
            dbError(db.lastError());
        return true;
    } catch (...) {
        const ErrorRecord error = Service::currentError();
        if (db.isOpen() && db.inTransaction())
            db.rollback();
        Service::LogErrorDetails(errorText, false, error);
        return false;
    }
}

} // namespace

void DefaultRecords::report(const QString &text)
{
    Service::AppendLogLine(state().ServerLogFile, text);
    if (m_progress)
        m_progress(text);
}

void DefaultRecords::CreateDefaultConnections()
{
    report(QStringLiteral("Creating default Connections..."));
    DbConnection db;
    const bool done = inTransaction(db, QStringLiteral("Error ocurred while creating Default Connections for ORVANTE."), [&] {
        report(QStringLiteral("Creating GSM device connection..."));
        const qint64 gsm = insertRow(db, QStringLiteral("SMS_ACCOUNT"),
                                     {QStringLiteral("NAME"), QStringLiteral("NO_OF_TRY"), QStringLiteral("TYPE"),
                                      QStringLiteral("PORTNAME"), QStringLiteral("MESSAGE_LENGTH"),
                                      QStringLiteral("BIND_MODE"), QStringLiteral("DATAPOLL_INTERVAL"),
                                      QStringLiteral("ENQUIRELINK_INTERVAL"), QStringLiteral("LATENCY"),
                                      QStringLiteral("LOGGING"), QStringLiteral("IMEI"), QStringLiteral("Startmode")},
                                     {QStringLiteral("GSM Device"), 3, QStringLiteral("P"), QStringLiteral("COM8"), 160,
                                      QStringLiteral("Transceiver"), 15, 0, 100, 1, QStringLiteral("0"),
                                      QStringLiteral("M")});
        report(QStringLiteral("Getting ID for GSM device connection..."));
        report(QStringLiteral("Granting access to SYSTEM user for GSM device connection..."));
        grant(db, gsm);

        report(QStringLiteral("Creating SMPP connection..."));
        const qint64 smpp = insertRow(
            db, QStringLiteral("SMS_ACCOUNT"),
            {QStringLiteral("NAME"), QStringLiteral("NO_OF_TRY"), QStringLiteral("TYPE"), QStringLiteral("SMSC_IP"),
             QStringLiteral("SMSC_PORT"), QStringLiteral("BIND_MODE"), QStringLiteral("PASSWORD"),
             QStringLiteral("SYSTEM_TYPE"), QStringLiteral("INTERFACE_VERSION"), QStringLiteral("ADDR_TON"),
             QStringLiteral("ADDR_NPI"), QStringLiteral("SOURCE_ADDR"), QStringLiteral("ADDRESS_RANGE"),
             QStringLiteral("MESSAGE_LENGTH"), QStringLiteral("BIND_TIMEOUT"), QStringLiteral("DATAPOLL_INTERVAL"),
             QStringLiteral("ENQUIRELINK_INTERVAL"), QStringLiteral("RETRY_COUNT"), QStringLiteral("RETRY_INTERVAL"),
             QStringLiteral("MAX_MESSAGES"), QStringLiteral("LOGGING"), QStringLiteral("USE_PAYLOAD_TLV"),
             QStringLiteral("DEST_ADDR_TON"), QStringLiteral("DEST_ADDR_NPI"), QStringLiteral("Startmode")},
            {QStringLiteral("TKV SMPP Gateway"), 3, QStringLiteral("S"), QString::fromLatin1(DefaultSmscAddress),
             QStringLiteral("5555"), QStringLiteral("Transmitter"), QStringLiteral(""), QStringLiteral("ESME"),
             QStringLiteral("3.4"), TonFromName(QStringLiteral("tonUNKNOWN")), NpiFromName(QStringLiteral("npiUNKNOWN")),
             QStringLiteral("ORVANTE"), QStringLiteral(""), 160, 15, 10, 60, 15, 10, 3, 1, 0,
             TonFromName(QStringLiteral("tonInternational")), NpiFromName(QStringLiteral("npiISDN")),
             QStringLiteral("A")});
        report(QStringLiteral("Getting ID for SMPP connection..."));
        report(QStringLiteral("Granting access to SYSTEM user for SMPP connection..."));
        grant(db, smpp);
    });
    if (done)
        report(QStringLiteral("Default connections created successfully"));
}

void DefaultRecords::CreateDefaultJob()
{
    report(QStringLiteral("Creating default Jobs..."));
    report(QStringLiteral("Creating default SMS job data..."));
    // Built in memory: the text holds the server connection string.
    const QString settings = JobSettings::defaultJobText(state().ServerDBType, state().ServerDBString);
    bool created = false;
    DbConnection db;
    inTransaction(db, QStringLiteral("Error ocurred while creating default job for ORVANTE."), [&] {
        report(QStringLiteral("Fetching first SMPP transmitter connection..."));
        std::optional<DbResultSet> rows = db.query(
            QStringLiteral("SELECT * FROM SMS_ACCOUNT WHERE TYPE = 'S' AND DELETED = 0 AND (BIND_MODE = 'Transmitter' "
                           "OR BIND_MODE = 'Transceiver') ORDER BY ID"));
        if (!rows)
            dbError(db.lastError());
        if (rows->isEof()) {
            report(QStringLiteral("No SMPP Transmitter or Transceiver connections found, cannot create Job."));
            return;
        }
        const qint32 accountId = rows->toInt(QStringLiteral("ID"));
        report(QStringLiteral("First SMPP transmitter connection detected...ID = ") + QString::number(accountId));
        report(QStringLiteral("Saving job..."));
        if (settings.isEmpty())
            return;
        insertRow(db, QStringLiteral("SMS_JOBS"),
                  {QStringLiteral("NAME"), QStringLiteral("OUT_ACCOUNT_ID"), QStringLiteral("SETTINGS"),
                   QStringLiteral("TYPE"), QStringLiteral("AUTOSTART")},
                  {QStringLiteral("ORVANTE Event Data Fetching"), accountId, settings, 1, 1});
        created = true;
    });
    if (created)
        report(QStringLiteral("Default job created successfully"));
}

void DefaultRecords::CreateDefaultFolders()
{
    report(QStringLiteral("Creating default Shared Folders..."));
    DbConnection db;
    const bool done = inTransaction(db, QStringLiteral("Error ocurred while creating default folders for ORVANTE."), [&] {
        std::optional<DbResultSet> rows =
            db.query(QStringLiteral("SELECT * FROM KVS$CONTACTS_CATEGORY ORDER BY CATEGORY"));
        if (!rows)
            dbError(db.lastError());
        for (rows->moveFirst(); !rows->isEof(); rows->moveNext()) {
            const QString category = rows->text(QStringLiteral("CATEGORY"));
            Service::AppendLogLine(state().ServerLogFile, u'\t' + QStringLiteral("Creating Shared Folder for...") + category);
            if (m_progress)
                m_progress(QStringLiteral("Creating Shared Folder for...") + category);
            if (!db.execute(QStringLiteral("INSERT INTO SMS_ABFOLDERS (TYPE, NAME, PARENTFOLDERID, USER_ID, "
                                           "REMOTE_CONTACTS_CATEGORY ) VALUES(?,?,?,?,?)"),
                            {QStringLiteral("R"), QStringLiteral("ORVANTE_") + category, 0, state().SysUserID,
                             category}))
                dbError(db.lastError());
        }
    });
    if (done)
        report(QStringLiteral("Default folders created successfully"));
}
