#include "agents/demo/CDemo.h"

#include "agents/demo/DemoLog.h"
#include "agents/demo/SaleAmount.h"
#include "agents/postman/CManager.h"
#include "common/DBType.h"
#include "platform/db/DbConnection.h"
#include "util/clsUtility.h"

#include <QRegularExpression>

namespace {

constexpr qint32 DatabaseError = qint32(0x80004005);

ErrorRecord recordOf(const std::exception_ptr &exception)
{
    try {
        std::rethrow_exception(exception);
    } catch (const ErrorException &e) {
        return e.record();
    } catch (const std::exception &e) {
        return ErrorRecord{DatabaseError, QString::fromLocal8Bit(e.what()), 0, QStringLiteral("Demo")};
    } catch (...) {
        return ErrorRecord{DatabaseError, QStringLiteral("Unknown exception"), 0, QStringLiteral("Demo")};
    }
}

} // namespace

CDemo::CDemo() = default;
CDemo::~CDemo() = default;

bool CDemo::isSchemaName(const QString &name)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_$#]+$"));
    return form.match(name).hasMatch();
}

void CDemo::log(const QString &text, bool timeStamp) const
{
    if (!DemoLog::write(m_logFile, text, timeStamp, true))
        throw ErrorException(75, QStringLiteral("Path/File access error"), QStringLiteral("Demo"));
}

void CDemo::Init(const QString &p_logfile)
{
    m_logFile = p_logfile;
    log(QStringLiteral("Initializing posting DLL..."));
    m_postman = std::make_unique<CManager>();
    if (m_postman->Init(QStringLiteral("I"), p_logfile) == 1) {
        m_postingReady = true;
        log(QStringLiteral("Posting DLL initialization successful."));
    } else {
        log(QStringLiteral("Posting DLL initialization failed."));
    }
    m_util = std::make_unique<clsUtility>();
    m_erpConnection = m_util->DBString_ORVANTE(false);
    m_erpSchema = GetORVANTEUser();
    log(QStringLiteral("ORVANTE User schema obtained: ") + m_erpSchema);
}

QString CDemo::GetORVANTEUser()
{
    if (m_erpConnection.isEmpty())
        return QString();
    try {
        DbConnection erp;
        if (!erp.open(m_erpConnection))
            throw ErrorException(DatabaseError, erp.lastError(), QStringLiteral("Demo"));
        auto rows = erp.query(QStringLiteral("SELECT * FROM ORVRETAIL.ADMCMP WHERE ACTIVE = 'Y' AND USERNAME <> 'DEMO'"));
        if (!rows)
            throw ErrorException(DatabaseError, erp.lastError(), QStringLiteral("Demo"));
        if (rows->isEmpty())
            return QString();
        rows->moveFirst();
        return rows->text(QStringLiteral("USERNAME"));
    } catch (...) {
        DemoLog::errorBlock(m_logFile, recordOf(std::current_exception()),
                            QStringLiteral("Error while getting ORVANTE user schema"));
    }
    return QString();
}

QVariant CDemo::ProcMain(QString &pFrom, QString &pMessage, QString &pSource)
{
    try {
        if (!m_postingReady) {
            log(QStringLiteral("The posting DLL was not initialized. Cannot process messages."));
            return 0;
        }
        log(QString());
        log(QStringLiteral("\tReceived Message : ") + pMessage);
        log(QStringLiteral("\tFrom : ") + pFrom);
        log(QStringLiteral("\tSource : ") + pSource);
        m_sender = pFrom.toUpper();
        m_message = pMessage.toUpper();
        m_source = pSource.toUpper();
        // Up to the first blank, untrimmed: a leading blank gives no command.
        m_command = m_message.section(QLatin1Char(' '), 0, 0);
        if (m_command == QLatin1String("STAT"))
            PostReply(QStringLiteral("SMS Server is running."));
        else if (m_command == QLatin1String("SALE"))
            salesReply();
        return 1;
    } catch (...) {
        DemoLog::errorBlock(m_logFile, recordOf(std::current_exception()),
                            QStringLiteral("Error while executing ProcMain. Sub : ProcMain()"));
    }
    return 0;
}

void CDemo::salesReply()
{
    if (m_erpConnection.isEmpty() || m_erpSchema.isEmpty())
        return;
    // The schema name is written into the statement: only a plain name.
    if (!isSchemaName(m_erpSchema)) {
        log(QStringLiteral("ORVANTE User schema name not accepted: ") + m_erpSchema);
        return;
    }
    DbConnection erp;
    if (!erp.open(m_erpConnection))
        throw ErrorException(DatabaseError, erp.lastError(), QStringLiteral("Demo"));
    const bool mySql = DBType::dialectOf(m_util->DBType_ORVANTE()) == DBType::Dialect::MySql;
    const QString sql = mySql
        ? QStringLiteral("SELECT SUM(IFNULL(NETAMT,0)) AS SALE FROM ") + m_erpSchema
            + QStringLiteral(".INVDISMAIN WHERE DISDT = CURDATE()")
        : QStringLiteral("SELECT TO_CHAR(NVL(SUM(NVL(NETAMT,0)),0),'FM99,99,990.00') SALE FROM ") + m_erpSchema
            + QStringLiteral(".INVDISMAIN WHERE DISDT = TRUNC(SYSDATE)");
    auto rows = erp.query(sql);
    if (!rows)
        throw ErrorException(DatabaseError, erp.lastError(), QStringLiteral("Demo"));
    QString reply;
    if (rows->isEmpty()) {
        reply = QStringLiteral("ERROR: No records retrieved by query.");
    } else {
        rows->moveFirst();
        const QString sale = rows->text(QStringLiteral("SALE"));
        reply = QStringLiteral("Today's Sale: Rs. ") + (mySql ? SaleAmount::format(sale) : sale);
    }
    erp.close();
    PostReply(reply);
}

void CDemo::PostReply(const QString &text)
{
    const qint32 result = m_postman->PostMessage(m_sender, text, m_source);
    log(result == 1 ? QStringLiteral("Posted reply") : QStringLiteral("Reply could not be posted"), false);
}
