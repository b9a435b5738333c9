#pragma once

#include "common/ErrorRecord.h"
#include "datafetch/QueueRow.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

// The checks a fetched source row passes before it is queued, in their fixed
// order, and the values it is queued with. Pure: the row's fields come in
// through a reader, the log lines go out in the outcome.
class RowValidator
{
public:
    // The value of a source column of the row; nullopt when the row has no
    // such field.
    using FieldReader = std::function<std::optional<QVariant>(const QString &column)>;

    struct Settings {
        QHash<QString, QString> columnMap; // mapping key (upper case) -> source column, "" when unmapped
        QString idColumn;
        QString defaultSourceAddr;
        QString defaultDestAddrTon;
        QString defaultDestAddrNpi;
    };

    struct Outcome {
        enum class Kind { Accepted, Rejected, Error };
        Kind kind = Kind::Error;
        QString label;        // RowLabel as far as the row was read
        QStringList logLines; // Rejected: the lines to write, each time-stamped
        ErrorRecord error;    // Error: what failed (the label goes on a line of its own)
        QueueRow row;         // Accepted: the values to queue
    };

    explicit RowValidator(Settings settings) : m_settings(std::move(settings)) {}

    // now gives the create date and time of a row that maps none.
    Outcome check(const FieldReader &field, const QDateTime &now = QDateTime::currentDateTime()) const;

    // "Message Identifier - " and " ID : " with the id or "N.A."; then the text
    // and the recipient once they are known (null: not read yet).
    static QString RowLabel(const QString &idValue, bool hasIdColumn, const QString &messageText = QString(),
                            const QString &recipient = QString());

private:
    QString mapped(const QString &key) const;

    Settings m_settings;
};
