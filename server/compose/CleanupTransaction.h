#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

// Runs deletions as one unit on a connection of its own: every statement with
// each of its value rows, in order, in one transaction, so a failure leaves
// nothing half done.
class CleanupTransaction
{
public:
    struct Step {
        QString sql;
        QList<QVariantList> rows; // one run per row

        bool operator==(const Step &) const = default;
    };

    // Throws ErrorException (after the rollback) when the connection cannot be
    // opened or a statement fails.
    static void run(const QString &connectionString, const QList<Step> &steps);
};
