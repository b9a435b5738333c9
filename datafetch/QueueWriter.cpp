#include "datafetch/QueueWriter.h"

#include "common/DBType.h"
#include "datafetch/DbErrors.h"
#include "platform/db/DbCommand.h"
#include "platform/db/DbConnection.h"

QueueWriter::QueueWriter(DbConnection &server, const QString &serverDbType, qint32 accountId, qint32 userId,
                         qint32 jobId)
    : m_command(std::make_unique<DbCommand>(server)), m_dbType(serverDbType), m_accountId(accountId),
      m_userId(userId), m_jobId(jobId)
{
}

QueueWriter::~QueueWriter() = default;

QString QueueWriter::insertSql(const QString &serverDbType)
{
    const bool oracle = DBType::dialectOf(serverDbType) == DBType::Dialect::Oracle;
    const QString date = oracle ? QStringLiteral("TO_DATE(?, 'YYYYMMDD')") : QStringLiteral("?");
    return QStringLiteral("INSERT INTO SMS_MESSAGE_POOL (ACCOUNT_ID, USER_ID, AGENT_ID, JOB_ID, MESSAGE_TEXT, "
                          "MESSAGE_TO, SENDER_ADDRESS, CREATE_DATE, CREATE_TIME, SCHEDULED_DATE, SCHEDULED_TIME, "
                          "UNICODE, ADDR_TON, ADDR_NPI, ACKREQD, FLASH, CUSTOM_ID) VALUES (?, ?, ?, ?, ?, ?, ?, ")
        + date + QStringLiteral(", ?, ") + date + QStringLiteral(", ?, ?, ?, ?, ?, ?, ?)");
}

void QueueWriter::prepare()
{
    if (!m_command->prepare(insertSql(m_dbType)))
        throw ErrorException(DbErrors::record(m_command->lastError()));
}

void QueueWriter::insert(const QueueRow &row)
{
    const QVariantList values = {
        m_accountId,
        m_userId,
        AgentId,
        m_jobId,
        row.messageText,
        row.messageTo,
        row.senderAddress,
        row.createDate,
        row.createTime,
        row.scheduledDate,
        row.scheduledTime,
        row.unicode,
        row.addrTon,
        row.addrNpi,
        row.ackReqd,
        row.flash,
        row.customId,
    };
    if (!m_command->execute(values))
        throw ErrorException(DbErrors::record(m_command->lastError()));
}

QVariant QueueWriter::lastInsertId() const
{
    return m_command->lastInsertId();
}
