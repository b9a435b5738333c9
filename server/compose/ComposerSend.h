#pragma once

#include "platform/db/DbCommand.h"
#include "server/compose/ComposerRecipient.h"
#include "server/compose/SendPlan.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class DbConnection;

// The database side of one press of Send on the window's connection: the two
// prepared inserts, the group members read before anything is written, and
// all rows written in one transaction. A recipient without a valid number
// gets its rows all the same (the connection worker fails them), unless the
// number is too long for MESSAGE_TO; the window names them after the send.
class ComposerSend
{
public:
    struct Target {
        QString name;
        QString number;
        QString countryCode;
    };
    // A list entry with its numbers: itself, or a group's members.
    struct Entry {
        bool group = false;
        QList<Target> targets;
    };
    struct Progress {
        std::function<void(const QString &activity)> activity;
        std::function<void(int total)> total;
        std::function<void(int done)> done;
    };

    ComposerSend(DbConnection &connection, const QString &dbType);

    // Prepares the immediate and the scheduled insert; throws ErrorException
    // when the connection refuses them.
    void PrepareInsertCommands();

    // The entries with each group's members; throws ErrorException when a
    // members query fails.
    QList<Entry> resolve(const QList<ComposerRecipient> &recipients);

    // "name (number)" of every target without a valid mobile number, and of
    // those whose number does not fit MESSAGE_TO, so nothing is written for them.
    struct Invalid {
        QStringList written;
        QStringList notWritten;
        bool isEmpty() const { return written.isEmpty() && notWritten.isEmpty(); }
    };
    static Invalid invalidTargets(const QList<Entry> &entries);
    // The box after the send; empty when every number was valid.
    static QString afterSendText(const Invalid &invalid);

    // Writes every piece for every target in one transaction, reporting
    // progress as it goes. A row that fails shows its box, the whole press is
    // rolled back and false comes back; other failures roll back and throw.
    bool post(const QList<Entry> &entries, const SendPlan::RowValues &values, const QStringList &pieces,
              const Progress &progress);

    static constexpr auto PostFailedText = "Error while posting messages to Server. Sub: PostServerMessage()";

private:
    // One row; false after its logged box.
    bool PostServerMessage(DbCommand &command, const SendPlan::RowValues &values, const QString &number,
                           const QString &piece);

    DbConnection &m_connection;
    QString m_dbType;
    std::unique_ptr<DbCommand> m_immediate;
    std::unique_ptr<DbCommand> m_scheduled;
};
