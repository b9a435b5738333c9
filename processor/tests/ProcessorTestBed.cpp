#include "processor/tests/ProcessorTestBed.h"

#include "common/CTimeout.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSqlQuery>
#include <QThread>

StoredRule replying(const QString &text, int account)
{
    StoredRule r;
    r.reply = StoredRule::Reply{text, QString::number(account)};
    return r;
}

int ProcessorTestBed::insert(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = m_db.exec(sql, values);
    return query.lastInsertId().toInt();
}

int ProcessorTestBed::addAccount(const QString &name, const QVariant &sourceAddr, const QVariant &ton,
                                 const QVariant &npi, int deleted)
{
    return insert(QStringLiteral("INSERT INTO SMS_ACCOUNT (NAME, TYPE, BIND_MODE, SOURCE_ADDR, DEST_ADDR_TON, "
                                 "DEST_ADDR_NPI, DELETED) VALUES (?, 'S', 'Transceiver', ?, ?, ?, ?)"),
                  {name, sourceAddr, ton, npi, deleted});
}

int ProcessorTestBed::addUser(const QString &name, int deleted)
{
    return insert(QStringLiteral("INSERT INTO SMS_USERS (NAME, FULLNAME, ADMIN, DELETED) VALUES (?, ?, 0, ?)"),
                  {name, name, deleted});
}

void ProcessorTestBed::addContact(const QString &mobile, const QVariant &firstName)
{
    insert(QStringLiteral("INSERT INTO SMS_ABCONTACTS (FNAME, MOBILENO) VALUES (?, ?)"), {firstName, mobile});
}

int ProcessorTestBed::addRule(const QString &name, int priority, const StoredRule &rule, int active, int deleted)
{
    QString error;
    const auto query = writeQueryParam(rule, &error);
    const auto action = writeActionParam(rule, &error);
    EXPECT_TRUE(query && action) << error.toStdString();
    return addRawRule(name, priority, query.value_or(QString()), action.value_or(QString()), active, deleted);
}

int ProcessorTestBed::addRawRule(const QString &name, int priority, const QString &query, const QString &action,
                                 int active, int deleted)
{
    return insert(QStringLiteral("INSERT INTO SMS_RULES (NAME, PRIORITY, ACTIVE, DELETED, QUERYPARAM, ACTIONPARAM) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"),
                  {name, priority, active, deleted, query, action});
}

int ProcessorTestBed::addKeywordProcessor(const QString &name, const QStringList &commands, const QList<int> &accounts,
                                          int outAccount, const QString &progId, const QString &type,
                                          const QVariant &logging)
{
    const int id = insert(QStringLiteral("INSERT INTO SMS_SERVICE (NAME, TYPE, INSTALLPATH, PROGID, OUT_ACCOUNT_ID, "
                                         "DISABLED, STARTMODE, LOGGING) VALUES (?, ?, 'TestAgent.so', ?, ?, 0, 'M', ?)"),
                          {name, type, progId, outAccount, logging});
    for (const QString &command : commands)
        insert(QStringLiteral("INSERT INTO SMS_SERVICECOMMANDS (SERVICE_ID, COMMAND) VALUES (?, ?)"), {id, command});
    for (int account : accounts)
        insert(QStringLiteral("INSERT INTO SMS_SERVICEACCOUNT (SERVICE_ID, ACCOUNT_ID) VALUES (?, ?)"), {id, account});
    return id;
}

int ProcessorTestBed::addReceived(int accountId, const QString &from, const QString &text, int ruleStat,
                                  int agentStat, const QString &date, const QString &time)
{
    return insert(QStringLiteral("INSERT INTO SMS_MESSAGE_POOL_IN (ACCOUNT_ID, MESSAGE_FROM, MESSAGE_TO, MESSAGE_TEXT, "
                                 "RECEIVE_DATE, RECEIVE_TIME, MSG_ALLRECVD, RULESTAT, AGENTSTAT) "
                                 "VALUES (?, ?, '100', ?, ?, ?, 1, ?, ?)"),
                  {accountId, from, text, date, time, ruleStat, agentStat});
}

int ProcessorTestBed::count(const QString &sql, const QVariantList &values) const
{
    return m_db.scalar(sql, values).toInt();
}

QVariant ProcessorTestBed::value(const QString &sql, const QVariantList &values) const
{
    return m_db.scalar(sql, values);
}

std::pair<int, int> ProcessorTestBed::codes(int messageId) const
{
    QSqlQuery query = m_db.exec(QStringLiteral("SELECT RULESTAT, AGENTSTAT FROM SMS_MESSAGE_POOL_IN WHERE ID = ?"),
                                {messageId});
    if (!query.next())
        return {99, 99};
    return {query.value(0).toInt(), query.value(1).toInt()};
}

bool waitUntil(const std::function<bool()> &condition, int boundMs)
{
    QDeadlineTimer bound(boundMs);
    while (!condition()) {
        if (bound.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

void letPollsRun(int periods)
{
    // A poll period is 5 units of the shortened timer.
    QThread::msleep(5 * CTimeout::timeUnitMs() * periods);
    QCoreApplication::processEvents();
}
