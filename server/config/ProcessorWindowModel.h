#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

class DbConnection;

// What the message processor window shows: the processor's GetData text as
// id lists, the rows of each kind it loaded, the keyword description, and
// the poll interval of SMS_SERVERSETTINGS. Failures throw ErrorException.
class ProcessorWindowModel
{
public:
    struct ActiveIds {
        QList<qint32> users;
        QList<qint32> accounts;
        QList<qint32> services;
        QList<qint32> rules;
    };
    // Each list from between its tags, split at ","; an id that is no whole
    // number is dropped and logged. Empty lists for an empty text.
    static ActiveIds parse(const QString &getData);

    struct Row {
        QString key;
        QStringList texts;
        bool bold = false;
    };
    // kind "AC", "US", "SV" or "RU": the rows of the ids, in the database's order.
    static QList<Row> rows(DbConnection &connection, const QString &kind, const QList<qint32> &ids);
    static QString describeServices(DbConnection &connection, const QList<qint32> &serviceIds);

    // RECEIVE_INTERVAL of the first settings row; "5" when Null, nullopt without a row.
    static std::optional<QString> receiveInterval(DbConnection &connection);
    // A whole number of seconds from 1 to 9999, else nullopt.
    static std::optional<int> interval(const QString &text);
    static void setReceiveInterval(DbConnection &connection, int seconds);

    static QString statusText(int status); // "Error", "Stopped", "Running"; "" for another
};
