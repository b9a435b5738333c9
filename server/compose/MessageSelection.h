#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtGlobal>

// The listing and counting statements of the old-message clean-up, built
// from the filter's choices in the server's dialect. Every typed or chosen
// value stands as a "?" in the text and comes back in `values`, in the order
// of the marks; both statements end with the same WHERE text and so take the
// same values. An unknown DBType word gives no listing pieces and no date
// condition.
class MessageSelection
{
public:
    enum State { AllStates = 0, Successful = 1, Unsent = 2, Failed = 3, AckPending = 4 };
    enum DateKind { CreationDate = 0, ScheduledDate = 1, SendDate = 2 };
    enum WordPosition { AtTheBeginning = 0, Anywhere = 1 };

    struct Choices {
        bool incoming = false;
        QString dbType;
        bool contactNames = false;
        int state = AllStates;       // outgoing only
        int dateKind = CreationDate; // outgoing only
        QString fromDate;            // "YYYYMMDD" or empty
        QString toDate;
        QString fromTime;            // "HH:MM:SS" or empty; only with its date
        QString toTime;
        int accountChoice = 0;       // 0 all, 1 the ids below
        QList<qint32> accountIds;    // in the order the list shows them
        int userChoice = 0;
        QList<qint32> userIds;
        QStringList senders;         // pieces as typed
        QStringList recipients;
        QString word;                // untrimmed
        int wordPosition = AtTheBeginning;
    };

    struct Statements {
        QString listSql;
        QString countSql;
        QVariantList values;
    };

    static Statements build(const Choices &choices);

    // The listing's select list and FROM, without conditions.
    static QString listing(bool incoming, const QString &dbType, bool contactNames);
    // The WHERE text (" WHERE " and the conditions, or empty) with its values.
    static QString whereText(const Choices &choices, QVariantList &values);
};
