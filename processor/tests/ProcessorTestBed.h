#pragma once

#include "rules/storedrule/StoredRule.h"
#include "testing/db/TestDatabase.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// A rule that replies with text from the account.
StoredRule replying(const QString &text, int account);

// Rows the processor works from, inserted the way the editors and the
// connection workers write them.
class ProcessorTestBed
{
public:
    explicit ProcessorTestBed(TestDatabase &db) : m_db(db) {}

    int addAccount(const QString &name, const QVariant &sourceAddr = QVariant(), const QVariant &ton = QVariant(),
                   const QVariant &npi = QVariant(), int deleted = 0);
    int addUser(const QString &name, int deleted = 0);
    void addContact(const QString &mobile, const QVariant &firstName);
    // A rule in the rules component's stored format.
    int addRule(const QString &name, int priority, const StoredRule &rule, int active = 1, int deleted = 0);
    int addRawRule(const QString &name, int priority, const QString &query, const QString &action, int active = 1,
                   int deleted = 0);
    // A keyword processor of type "I" with its commands and accepting connections.
    int addKeywordProcessor(const QString &name, const QStringList &commands, const QList<int> &accounts,
                            int outAccount, const QString &progId = QStringLiteral("TestAgent.CAgent"),
                            const QString &type = QStringLiteral("I"), const QVariant &logging = 1);
    // A complete received row with a fixed receive date and time.
    int addReceived(int accountId, const QString &from, const QString &text, int ruleStat = 0, int agentStat = 0,
                    const QString &date = QStringLiteral("2024-03-01"), const QString &time = QStringLiteral("10:15:00"));

    int count(const QString &sql, const QVariantList &values = {}) const;
    QVariant value(const QString &sql, const QVariantList &values = {}) const;
    // RULESTAT and AGENTSTAT of a received row; (99, 99) when it is gone.
    std::pair<int, int> codes(int messageId) const;

    TestDatabase &db() { return m_db; }

private:
    int insert(const QString &sql, const QVariantList &values);

    TestDatabase &m_db;
};

// Runs the events of the calling thread until the condition holds or a
// generous bound passes; the result says which.
bool waitUntil(const std::function<bool()> &condition, int boundMs = 15000);
// Lets the processor run a few more polls (units of the shortened timer).
void letPollsRun(int periods = 5);
