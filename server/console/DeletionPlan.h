#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <QtGlobal>

// What deleting one console record takes: the refusals to check in order,
// the questions to ask, and the statements to run in one transaction, every
// value bound. Pure: the caller evaluates the checks and runs the statements.
class DeletionPlan
{
public:
    enum class Check {
        SystemUser,   // the id is the SYSTEM user's
        CurrentUser,  // the id is the user logged in to the console
        LoggedInFlag, // the user's LOGGEDIN value (loggedInStatement) is 1
        Running,      // the record's State is 1
        Always,
    };
    struct Refusal {
        Check check;
        QString text;
        bool operator==(const Refusal &) const = default;
    };

    enum class Ask {
        Always,
        WhenAllocated, // only when the task has rows in KVS$POSTASKS_ALLOC
    };
    struct Question {
        Ask when;
        QString text;
        bool operator==(const Question &) const = default;
    };

    struct Statement {
        QString sql; // a procedure's name when procedure is set
        QVariantList values;
        bool procedure = false;
        bool recurringOnly = false; // only for a task of a recurring ("R") event
        bool operator==(const Statement &) const = default;
    };

    // An id that the node type uses as a whole number and that is not one
    // throws ErrorException 13 before anything is planned.
    DeletionPlan(const QString &nodeType, const QString &id);

    // False for a node type the command ignores (nothing planned).
    bool handled() const { return m_handled; }
    qint32 number() const { return m_number; }

    QList<Refusal> refusals;
    QList<Question> questions;
    QList<Statement> statements;

    static QString loggedInStatement();
    static QString allocationStatement();
    static QString taskStatement();
    static QString packageProcedure();

private:
    bool m_handled = false;
    qint32 m_number = 0;
};
