#include "server/events/EventVariableQuery.h"

#include "common/ErrorRecord.h"
#include "server/events/ErpSession.h"
#include "server/events/ErpStatements.h"

EventVariableQuery::EventVariableQuery(QString connectionString, QString dbType)
    : m_connectionString(std::move(connectionString)), m_dbType(std::move(dbType))
{
}

QString EventVariableQuery::eventName(const QString &eventCode) const
{
    ErpSession session(m_connectionString, m_dbType);
    DbResultSet event = session.query(ErpStatements::eventByCode(), {ErpSession::code(eventCode)});
    if (event.isEof())
        throw ErrorException(3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    if (event.isNull(QStringLiteral("NAME")))
        throw ErrorException(94, QStringLiteral("Invalid use of Null"));
    return event.text(QStringLiteral("NAME"));
}

DbResultSet EventVariableQuery::variables(const QString &eventCode, const QString &placement) const
{
    ErpSession session(m_connectionString, m_dbType);
    const qint32 code = ErpSession::code(eventCode);
    if (placement.trimmed().isEmpty())
        return session.query(ErpStatements::eventVariablesPlaced(false), {code});
    return session.query(ErpStatements::eventVariablesPlaced(true), {placement, code});
}
