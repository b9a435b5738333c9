#include "processor/Parser.h"

#include "platform/db/DbCommand.h"
#include "platform/db/DbConnection.h"
#include "processor/General.h"
#include "processor/ProcessorError.h"
#include "processor/ProcessorLog.h"
#include "processor/ProcessorSql.h"
#include "processor/RuleActionText.h"
#include "processor/RuleEvaluation.h"
#include "util/TextReaders.h"

#include <QStringList>

namespace QOVAMessageProcessor {


using namespace ProcessorError;

namespace {

// The origin code of rule replies and alerts in AGENT_ID.
constexpr qint32 RuleOrigin = 9998;

// The widths the queue and inbox rows take.
constexpr int NumberWidth = 20;
constexpr int NameWidth = 50;
constexpr int TextWidth = 1000;
constexpr int SenderAddressWidth = 21;

qint32 toNumber(const QString &text, const char *what)
{
    bool ok = false;
    const qint32 number = TextReaders::trimBlanks(text).toInt(&ok);
    if (!ok)
        raise(TypeMismatch, QStringLiteral("Type mismatch (%1 \"%2\")").arg(QString::fromLatin1(what), text));
    return number;
}

void checkWidth(const QString &value, int width, const char *what)
{
    if (value.size() > width)
        raise(Other, QStringLiteral("%1 is longer than %2 characters").arg(QString::fromLatin1(what)).arg(width));
}

void exec(DbCommand *command, const QVariantList &values)
{
    if (!command)
        raise(DatabaseError, QStringLiteral("The processor's commands are not loaded."));
    if (!command->execute(values))
        raise(DatabaseError, command->lastError());
}

} // namespace

Parser::Parser(ProcessorLog &log, General &general) : m_log(log), m_general(general) {}

qint16 Parser::Init()
{
    try {
        LoadServerRules();
        return LoadSenderAddressses();
    } catch (...) {
        m_log.error(current(), QStringLiteral("Error initialising Rules. Sub: RuleParser_Init()"));
        return 0;
    }
}

qint16 Parser::LoadServerRules()
{
    const QString errorText = QStringLiteral("Error loading Server Rules. Sub: LoadServerRules");
    m_ruleTable.clear();
    try {
        m_log.write(QStringLiteral("Loading Rules..."));
        DbResultSet rules = m_general.rsRules();
        if (m_general.rulesLoaded()) {
            for (rules.moveFirst(); !rules.isEof(); rules.moveNext()) {
                const QString id = rules.text(QStringLiteral("ID"));
                RuleTable::Row row;
                QString reason;
                // A malformed rule is left out; the others still load.
                if (!RuleTable::readRow(id, rules.text(QStringLiteral("QueryParam")),
                                        rules.text(QStringLiteral("ActionParam")), row, &reason)) {
                    m_log.error(ErrorRecord{Other, QStringLiteral("Rule ") + id + QStringLiteral(": ") + reason, 0,
                                            QString::fromLatin1(Source)},
                                errorText);
                    continue;
                }
                m_ruleTable.append(row);
            }
        }
        m_log.write(m_general.rulesLoaded() ? QStringLiteral("Rules loaded.") : QStringLiteral("No Rules to load."));
        return 1;
    } catch (...) {
        m_log.error(current(), errorText);
        return 0;
    }
}

qint16 Parser::LoadSenderAddressses()
{
    try {
        m_senderTable.reset();
        DbConnection *cn = m_general.cnServer();
        if (!cn)
            raise(DatabaseError, QStringLiteral("The database connection is not open."));
        std::optional<DbResultSet> rows = cn->query(ProcessorSql::senderAddresses());
        if (!rows)
            raise(DatabaseError, cn->lastError());
        if (!rows->isEmpty()) {
            QList<SenderRow> table;
            for (rows->moveFirst(); !rows->isEof(); rows->moveNext()) {
                table.append(SenderRow{rows->text(QStringLiteral("ID")), rows->text(QStringLiteral("SOURCE_ADDR")),
                                       rows->text(QStringLiteral("DEST_ADDR_TON"), QStringLiteral("0")),
                                       rows->text(QStringLiteral("DEST_ADDR_NPI"), QStringLiteral("0"))});
            }
            m_senderTable = table;
        }
        return 1;
    } catch (...) {
        m_log.error(current(), QStringLiteral("Error loading sender addresses. Sub: LoadSenderAddressses"));
        return 0;
    }
}

const Parser::SenderRow *Parser::senderRow(const QString &account) const
{
    if (!m_senderTable)
        return nullptr;
    for (const SenderRow &row : *m_senderTable) {
        if (row.ID == account)
            return &row;
    }
    return nullptr;
}

QString Parser::GetSenderAddress(const QString &account)
{
    if (!m_senderTable) {
        m_log.error(ErrorRecord{Other, QStringLiteral("The sender table is empty."), 0, QString::fromLatin1(Source)},
                    QStringLiteral("Error getting sender address. Sub: GetSenderAddress()"));
        return QString();
    }
    const SenderRow *row = senderRow(account);
    return row ? row->SOURCE_ADDR : QString();
}

QString Parser::GetDestTON(const QString &account)
{
    if (!m_senderTable) {
        m_log.error(ErrorRecord{Other, QStringLiteral("The sender table is empty."), 0, QString::fromLatin1(Source)},
                    QStringLiteral("Error getting destination TON. Sub: GetDestTON()"));
        return QString();
    }
    const SenderRow *row = senderRow(account);
    return row ? row->DEST_ADDR_TON : QString();
}

QString Parser::DestNPIs(const QString &account)
{
    if (!m_senderTable) {
        m_log.error(ErrorRecord{Other, QStringLiteral("The sender table is empty."), 0, QString::fromLatin1(Source)},
                    QStringLiteral("Error getting destination NPI. Sub: DestNPIs()"));
        return QString();
    }
    const SenderRow *row = senderRow(account);
    return row ? row->DEST_ADDR_NPI : QString();
}

qint16 Parser::ParseMessage(CMessage &message)
{
    try {
        bool matched = false;
        for (qint32 index = 0; index < RuleCount(); ++index) {
            if (CheckRule(index, message) != 1)
                continue; // a test that failed counts as not matching
            matched = true;
            const qint16 applied = ApplyRule(index, message);
            if (applied == -1)
                return -1;
            if (applied == 2)
                break;
        }
        return matched ? 2 : 3;
    } catch (...) {
        m_log.error(current(),
                    QStringLiteral("Error while parsing Message ") + message.KavriMessageID + QStringLiteral(". Sub: ParseMessage()"));
        return -1;
    }
}

qint16 Parser::CheckRule(qint32 &index, const CMessage &message)
{
    QString reason;
    const RuleEvaluation::Result result =
        RuleEvaluation::CheckRule(m_ruleTable.row(index), message, m_general.serviceCommandWords(), &reason);
    if (result == RuleEvaluation::Failed) {
        m_log.error(ErrorRecord{Other, reason, 0, QString::fromLatin1(Source)},
                    QStringLiteral("Error while checking Rule : ") + QString::number(index + 1)
                        + QStringLiteral(" on Message : ") + message.KavriMessageID + QStringLiteral(". Sub: CheckRule()"));
        return -1;
    }
    return qint16(result);
}

qint16 Parser::ApplyRule(qint32 &index, CMessage &message)
{
    const RuleTable::Row &rule = m_ruleTable.row(index);
    try {
        distribute(rule, message);
        reply(rule, message);
        alert(rule, message);
        const QString &deleteCell = rule[RuleTable::DeleteMessage];
        if (!deleteCell.isEmpty() && deleteCell.toUpper() == QLatin1String("YES")) {
            exec(m_general.cmdDeleteMessage(), {toNumber(message.KavriMessageID, "message id")});
            return 2;
        }
        const QString &stopCell = rule[RuleTable::IgnoreFurtherRules];
        if (!stopCell.isEmpty() && stopCell.toUpper() == QLatin1String("YES"))
            return 2;
        return 1;
    } catch (...) {
        m_log.error(current(), QStringLiteral("Error while applying Rule : ") + rule[RuleTable::RuleID]
                                   + QStringLiteral(" on Message : ") + message.KavriMessageID
                                   + QStringLiteral(". Sub: ApplyRule()"));
        return -1;
    }
}

void Parser::distribute(const RuleTable::Row &rule, CMessage &message)
{
    const QString &users = rule[RuleTable::DistUsers];
    if (users.isEmpty())
        return;
    for (const QString &entry : users.split(u';')) {
        if (TextReaders::trimBlanks(entry).isEmpty())
            continue;
        const qint32 userId = toNumber(entry, "user id");
        DbCommand *lookup = m_general.cmdContactName();
        if (!lookup)
            raise(DatabaseError, QStringLiteral("The processor's commands are not loaded."));
        std::optional<DbResultSet> contact = lookup->executeQuery({message.Source_Number});
        if (!contact)
            raise(DatabaseError, lookup->lastError());
        // No contact, or one without a first name: the number stands in.
        message.KavriContactName = message.Source_Number;
        if (!contact->isEmpty()) {
            contact->moveFirst();
            if (!contact->isNull(QStringLiteral("FNAME")))
                message.KavriContactName = contact->text(QStringLiteral("FNAME"));
        }
        checkWidth(message.KavriAccountName, NameWidth, "ACCOUNTNAME");
        checkWidth(message.Source_Number, NumberWidth, "MESSAGE_FROM");
        checkWidth(message.KavriContactName, NameWidth, "CONTACTNAME");
        // The inbox row keeps the whole received text.
        exec(m_general.cmdInsertUserMessage(),
             {toNumber(message.KavriMessageID, "message id"), 0, userId, message.KavriAccountID,
              message.KavriAccountName, message.Source_Number, message.KavriContactName, message.ShortMessage});
    }
}

void Parser::reply(const RuleTable::Row &rule, const CMessage &message)
{
    if (rule[RuleTable::ReplyText].isEmpty())
        return;
    const QString text = RuleActionText::replyText(rule[RuleTable::ReplyText]);
    const QString account = QString(rule[RuleTable::ReplyAccount]).remove(u';');
    const QString sender = GetSenderAddress(account);
    const QString ton = GetDestTON(account);
    const QString npi = DestNPIs(account);
    if (TextReaders::trimBlanks(text).isEmpty())
        return;
    if (!senderRow(account)) {
        m_log.write(QStringLiteral("Rule ") + rule[RuleTable::RuleID] + QStringLiteral(": connection ") + account
                    + QStringLiteral(" not found, reply not queued for Message ") + message.KavriMessageID);
        return;
    }
    checkWidth(text, TextWidth, "The reply text");
    queue(account, message.Source_Number, text, sender, ton, npi);
}

void Parser::alert(const RuleTable::Row &rule, const CMessage &message)
{
    if (rule[RuleTable::AlertText].isEmpty())
        return;
    QString text = RuleActionText::alertText(rule[RuleTable::AlertText], message.ShortMessage, message.Source_Number);
    const QString account = QString(rule[RuleTable::AlertAccount]).remove(u';');
    const QString sender = GetSenderAddress(account);
    const QString ton = GetDestTON(account);
    const QString npi = DestNPIs(account);
    if (!senderRow(account)) {
        m_log.write(QStringLiteral("Rule ") + rule[RuleTable::RuleID] + QStringLiteral(": connection ") + account
                    + QStringLiteral(" not found, alert not queued for Message ") + message.KavriMessageID);
        return;
    }
    if (text.size() > RuleActionText::MaxAlertText) {
        text.truncate(RuleActionText::MaxAlertText);
        m_log.write(QStringLiteral("Rule ") + rule[RuleTable::RuleID]
                    + QStringLiteral(": alert text longer than 1000 characters, cut to 1000 characters for Message ")
                    + message.KavriMessageID);
    }
    for (const QString &number : rule[RuleTable::AlertNumbers].split(u';')) {
        if (TextReaders::trimBlanks(number).isEmpty() || !RuleActionText::isAlertNumber(number))
            continue;
        queue(account, number, text, sender, ton, npi);
    }
}

void Parser::queue(const QString &account, const QString &to, const QString &text, const QString &sender,
                   const QString &ton, const QString &npi)
{
    checkWidth(to, NumberWidth, "MESSAGE_TO");
    checkWidth(sender, SenderAddressWidth, "SENDER_ADDRESS");
    exec(m_general.cmdQueueMessage(),
         {toNumber(m_general.SystemUserID, "system user id"), toNumber(account, "connection id"), RuleOrigin, to, text,
          sender, toNumber(ton, "DEST_ADDR_TON"), toNumber(npi, "DEST_ADDR_NPI")});
}

} // namespace QOVAMessageProcessor
