#include "rules/RulesData.h"

#include "common/ErrorRecord.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbInsertCommand.h"

#include <QSet>

namespace {

constexpr qint32 DatabaseError = qint32(0x80004005);

} // namespace

// Rolls back unless committed.
class RulesData::Transaction
{
public:
    explicit Transaction(RulesData &data) : m_data(data)
    {
        if (!m_data.m_db.beginTransaction())
            m_data.fail(QStringLiteral("begin a transaction"));
    }
    ~Transaction()
    {
        if (!m_committed)
            m_data.m_db.rollback();
    }
    void commit()
    {
        m_committed = true;
        if (!m_data.m_db.commit())
            m_data.fail(QStringLiteral("commit"));
    }

private:
    RulesData &m_data;
    bool m_committed = false;
};

void RulesData::fail(const QString &what) const
{
    throw ErrorException(DatabaseError, QStringLiteral("Could not %1: %2").arg(what, m_db.lastError()),
                         QStringLiteral("RulesData"));
}

void RulesData::execute(const QString &sql, const QVariantList &values, qint64 *rows)
{
    if (!m_db.execute(sql, values, rows))
        fail(QStringLiteral("run \"%1\"").arg(sql));
}

QList<RulesData::Rule> RulesData::rules()
{
    const QString sql = QStringLiteral("SELECT ID, NAME, PRIORITY, ACTIVE, QUERYPARAM, ACTIONPARAM FROM SMS_RULES "
                                       "WHERE DELETED = 0 ORDER BY PRIORITY, ID");
    auto rs = m_db.query(sql);
    if (!rs)
        fail(QStringLiteral("read the rules"));
    QList<Rule> rules;
    for (rs->moveFirst(); !rs->isEof(); rs->moveNext()) {
        rules.append(Rule{rs->toInt(QStringLiteral("ID")), rs->text(QStringLiteral("NAME")),
                          rs->toInt(QStringLiteral("PRIORITY")), rs->toInt(QStringLiteral("ACTIVE")) == 1,
                          rs->text(QStringLiteral("QUERYPARAM")), rs->text(QStringLiteral("ACTIONPARAM"))});
    }
    return rules;
}

std::optional<RulesData::Rule> RulesData::rule(qint32 id)
{
    for (const Rule &rule : rules()) {
        if (rule.id == id)
            return rule;
    }
    return std::nullopt;
}

QList<RulesData::Connection> RulesData::connections()
{
    auto rs = m_db.query(QStringLiteral("SELECT ID, NAME, BIND_MODE FROM SMS_ACCOUNT WHERE DELETED = 0 ORDER BY NAME, ID"));
    if (!rs)
        fail(QStringLiteral("read the connections"));
    QList<Connection> connections;
    for (rs->moveFirst(); !rs->isEof(); rs->moveNext()) {
        const QString bindMode = rs->text(QStringLiteral("BIND_MODE")).trimmed().toUpper();
        connections.append(Connection{rs->toInt(QStringLiteral("ID")), rs->text(QStringLiteral("NAME")),
                                      !bindMode.isEmpty() && bindMode != QLatin1String("RECEIVER")});
    }
    return connections;
}

QList<RulesData::User> RulesData::users()
{
    auto rs = m_db.query(QStringLiteral("SELECT ID, NAME FROM SMS_USERS WHERE DELETED = 0 ORDER BY NAME, ID"));
    if (!rs)
        fail(QStringLiteral("read the users"));
    QList<User> users;
    for (rs->moveFirst(); !rs->isEof(); rs->moveNext())
        users.append(User{rs->toInt(QStringLiteral("ID")), rs->text(QStringLiteral("NAME"))});
    return users;
}

void RulesData::setActive(qint32 id, bool active)
{
    execute(QStringLiteral("UPDATE SMS_RULES SET ACTIVE = ? WHERE ID = ?"), {active ? 1 : 0, id});
}

// Priorities 1..n in list order, so that every rule has a place of its own.
void RulesData::renumber(QList<Rule> &rules)
{
    for (qsizetype i = 0; i < rules.size(); ++i) {
        rules[i].priority = qint32(i + 1);
        execute(QStringLiteral("UPDATE SMS_RULES SET PRIORITY = ? WHERE ID = ?"), {rules[i].priority, rules[i].id});
    }
}

bool RulesData::move(qint32 id, Direction direction)
{
    Transaction transaction(*this);
    QList<Rule> list = rules();
    qsizetype at = -1;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].id == id)
            at = i;
    }
    const qsizetype other = direction == Direction::Up ? at - 1 : at + 1;
    if (at < 0 || other < 0 || other >= list.size())
        return false;
    QSet<qint32> seen;
    for (const Rule &rule : list)
        seen.insert(rule.priority);
    if (seen.size() != list.size())
        renumber(list);
    const QString sql = QStringLiteral("UPDATE SMS_RULES SET PRIORITY = ? WHERE ID = ?");
    execute(sql, {list[other].priority, list[at].id});
    execute(sql, {list[at].priority, list[other].id});
    transaction.commit();
    return true;
}

qint32 RulesData::insert(const Values &values)
{
    Transaction transaction(*this);
    QList<Rule> list = rules();
    qint64 highest = 0;
    for (const Rule &rule : list)
        highest = std::max<qint64>(highest, rule.priority);
    if (highest + 1 > MaxPriority) {
        renumber(list);
        highest = list.size();
    }
    DbInsertCommand insert(m_db);
    if (!insert.prepare(QStringLiteral("SMS_RULES"), {QStringLiteral("NAME"), QStringLiteral("PRIORITY"),
                                                      QStringLiteral("ACTIVE"), QStringLiteral("QUERYPARAM"),
                                                      QStringLiteral("ACTIONPARAM")},
                        QStringLiteral("ID"), QStringLiteral("SEQ_SMS_RULES")))
        throw ErrorException(DatabaseError, insert.lastError(), QStringLiteral("RulesData"));
    const auto id = insert.execute({values.name, qint32(highest + 1), values.active ? 1 : 0, values.queryParam,
                                    values.actionParam});
    if (!id)
        throw ErrorException(DatabaseError, insert.lastError(), QStringLiteral("RulesData"));
    transaction.commit();
    return qint32(*id);
}

bool RulesData::update(qint32 id, const Values &values)
{
    qint64 rows = 0;
    execute(QStringLiteral("UPDATE SMS_RULES SET NAME = ?, ACTIVE = ?, QUERYPARAM = ?, ACTIONPARAM = ? "
                           "WHERE ID = ? AND DELETED = 0"),
            {values.name, values.active ? 1 : 0, values.queryParam, values.actionParam, id}, &rows);
    return rows > 0;
}
