#pragma once

#include <QList>
#include <QString>

#include <optional>

class DbConnection;

// The SMS_RULES rows the rules window lists and writes, and the live
// connections and users its editor offers. Every value is bound; a database
// failure throws ErrorException, and a statement group that fails part-way
// is rolled back whole.
class RulesData
{
public:
    // The console shows PRIORITY padded to 8 digits.
    static constexpr qint32 MaxPriority = 99999999;

    struct Rule {
        qint32 id = 0;
        QString name;
        qint32 priority = 0;
        bool active = false; // ACTIVE = 1: the processor loads it
        QString queryParam;
        QString actionParam;
    };
    struct Connection {
        qint32 id = 0;
        QString name;
        bool sending = false; // bound to send: BIND_MODE set and not "RECEIVER"
    };
    struct User {
        qint32 id = 0;
        QString name;
    };
    // What the editor saves.
    struct Values {
        QString name;
        bool active = true;
        QString queryParam;
        QString actionParam;

        bool operator==(const Values &) const = default;
    };
    enum class Direction { Up, Down };

    explicit RulesData(DbConnection &db) : m_db(db) {}

    // Live rules (DELETED = 0) in evaluation order: PRIORITY, then ID.
    QList<Rule> rules();
    std::optional<Rule> rule(qint32 id); // a live one
    QList<Connection> connections();     // live, by NAME
    QList<User> users();                 // live, by NAME

    void setActive(qint32 id, bool active);
    // Swaps the rule's PRIORITY with its neighbour's, renumbering the live
    // rules 1..n first when their priorities are not distinct. False, with
    // nothing written, when the rule is gone or has no neighbour that way.
    bool move(qint32 id, Direction direction);
    // A new rule after every live one; its id.
    qint32 insert(const Values &values);
    // False when the rule was deleted meanwhile (no live row matched).
    bool update(qint32 id, const Values &values);

private:
    class Transaction;

    [[noreturn]] void fail(const QString &what) const;
    void execute(const QString &sql, const QVariantList &values, qint64 *rows = nullptr);
    void renumber(QList<Rule> &rules);

    DbConnection &m_db;
};
