#include "server/compose/ComposerSend.h"

#include "common/ErrorRecord.h"
#include "common/MobileNumber.h"
#include "platform/db/DbConnection.h"
#include "server/compose/RecipientSql.h"
#include "server/runtime/Service.h"

#include <QDateTime>

namespace {

[[noreturn]] void raise(const QString &what, const QString &why)
{
    throw ErrorException(-1, what + QStringLiteral(": ") + why, QStringLiteral("QOVA"));
}

// Rolls back a transaction that was left open by a failure.
struct RollbackGuard {
    DbConnection &connection;
    ~RollbackGuard()
    {
        if (connection.inTransaction())
            connection.rollback();
    }
};

} // namespace

ComposerSend::ComposerSend(DbConnection &connection, const QString &dbType)
    : m_connection(connection), m_dbType(dbType)
{
}

void ComposerSend::PrepareInsertCommands()
{
    m_immediate = std::make_unique<DbCommand>(m_connection);
    m_scheduled = std::make_unique<DbCommand>(m_connection);
    if (!m_immediate->prepare(SendPlan::insertSql(m_dbType, false)))
        raise(QStringLiteral("Preparing the insert"), m_immediate->lastError());
    if (!m_scheduled->prepare(SendPlan::insertSql(m_dbType, true)))
        raise(QStringLiteral("Preparing the scheduled insert"), m_scheduled->lastError());
}

QList<ComposerSend::Entry> ComposerSend::resolve(const QList<ComposerRecipient> &recipients)
{
    QList<Entry> entries;
    for (const ComposerRecipient &recipient : recipients) {
        Entry entry;
        if (!ComposerRecipient::isGroup(recipient.mobileNo)) {
            entry.targets << Target{recipient.recipients, recipient.mobileNo, recipient.countryCode};
            entries << entry;
            continue;
        }
        entry.group = true;
        bool ok = false;
        const qint32 id = ComposerRecipient::groupId(recipient.mobileNo).trimmed().toInt(&ok);
        const QVariantList groupId{ok ? id : -1};
        for (const QString &sql : {RecipientSql::sharedMembers(m_dbType), RecipientSql::erpMembers()}) {
            const std::optional<DbResultSet> members = m_connection.query(sql, groupId);
            if (!members)
                raise(QStringLiteral("Reading the members of ") + recipient.recipients, m_connection.lastError());
            DbResultSet rows = *members;
            for (rows.moveFirst(); !rows.isEof(); rows.moveNext())
                entry.targets << Target{rows.text(QStringLiteral("FNAME")), rows.text(QStringLiteral("MOBILENO")),
                                        rows.text(QStringLiteral("COUNTRYCODE"))};
        }
        entries << entry;
    }
    return entries;
}

namespace {

bool fitsQueue(const QString &number)
{
    return number.size() <= MobileNumber::MaxStoredLength;
}

} // namespace

ComposerSend::Invalid ComposerSend::invalidTargets(const QList<Entry> &entries)
{
    Invalid invalid;
    for (const Entry &entry : entries) {
        for (const Target &target : entry.targets) {
            if (MobileNumber::isStorable(target.number))
                continue;
            const QString named = target.name + QStringLiteral(" (") + target.number + u')';
            (fitsQueue(target.number) ? invalid.written : invalid.notWritten) << named;
        }
    }
    return invalid;
}

QString ComposerSend::afterSendText(const Invalid &invalid)
{
    QStringList parts;
    if (!invalid.written.isEmpty())
        parts << QStringLiteral("These recipients have no valid mobile number, so their messages will fail: ")
                     + invalid.written.join(QStringLiteral(", ")) + u'.';
    if (!invalid.notWritten.isEmpty())
        parts << QStringLiteral("These recipients' numbers are too long to be stored, so no message was queued for "
                                "them: ")
                     + invalid.notWritten.join(QStringLiteral(", ")) + u'.';
    return parts.join(QStringLiteral("\r\n\r\n"));
}

bool ComposerSend::post(const QList<Entry> &entries, const SendPlan::RowValues &values, const QStringList &pieces,
                        const Progress &progress)
{
    if (!m_immediate || !m_scheduled)
        PrepareInsertCommands();
    DbCommand &command = values.scheduleDate ? *m_scheduled : *m_immediate;
    if (!m_connection.beginTransaction())
        raise(QStringLiteral("Starting the transaction"), m_connection.lastError());
    RollbackGuard guard{m_connection};

    int total = int(entries.size());
    int done = 0;
    for (const Entry &entry : entries) {
        if (entry.group) {
            progress.activity(QStringLiteral("Sending to Group Members..."));
            total = SendPlan::totalAfterGroup(total, int(entry.targets.size()));
            if (total > 0)
                progress.total(total);
        } else {
            progress.activity(QStringLiteral("Sending to Contacts..."));
        }
        for (const Target &target : entry.targets) {
            // MESSAGE_TO cannot hold it; the box after the send names it.
            if (!fitsQueue(target.number)) {
                progress.done(++done);
                continue;
            }
            for (const QString &piece : pieces) {
                if (!PostServerMessage(command, values, target.number, piece))
                    return false;
            }
            progress.done(++done);
        }
    }
    if (!m_connection.commit())
        raise(QStringLiteral("Committing the messages"), m_connection.lastError());
    return true;
}

bool ComposerSend::PostServerMessage(DbCommand &command, const SendPlan::RowValues &values, const QString &number,
                                     const QString &piece)
{
    if (command.execute(SendPlan::rowParams(values, number, piece, QDateTime::currentDateTime())))
        return true;
    Service::LogErrorDetails(QString::fromLatin1(PostFailedText), true,
                             ErrorRecord{-1, command.lastError(), 0, QStringLiteral("QOVA")});
    return false;
}
