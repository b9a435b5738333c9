#pragma once

#include "platform/db/DbFetchOptions.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

class QSqlQuery;

// A client-side, static, read-only result set: every row is copied into
// memory when it is filled, so it stays readable after its command ran again
// and after its connection closed. Copies are cheap and move independently.
// Fields are found by name without regard to case (the first of equal names
// wins) or by index. A Null value is a QVariant of the column's type with
// isNull() true; the empty text is a non-null empty QString.
class DbResultSet
{
public:
    DbResultSet() = default; // no fields, no rows, at EOF

    // Reads the rest of an executed query. nullopt on an error, told in *error.
    static std::optional<DbResultSet> fromQuery(QSqlQuery &query, const DbFetchOptions &options = {},
                                                QString *error = nullptr);

    int fieldCount() const { return m_fields ? int(m_fields->names.size()) : 0; }
    QStringList fieldNames() const { return m_fields ? m_fields->names : QStringList(); }
    int fieldIndex(const QString &name) const; // -1 when there is none; O(1)
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }

    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }

    // Position: on a row, or at EOF past the last one (at once when empty).
    void moveFirst() { m_row = 0; }
    void moveNext();
    bool isEof() const { return m_row >= m_rows.size(); }
    int position() const { return int(m_row); }

    // The value on the current row; an invalid QVariant at EOF or for an
    // unknown field.
    QVariant value(int field) const;
    QVariant value(const QString &name) const { return value(fieldIndex(name)); }
    bool isNull(int field) const { return value(field).isNull(); }
    bool isNull(const QString &name) const { return value(name).isNull(); }

    // Convenience readers: Null (or an unknown field) gives the fallback.
    QString text(const QString &name, const QString &nullText = QString()) const;
    int toInt(const QString &name, int nullValue = 0, bool *ok = nullptr) const;
    qint64 toLongLong(const QString &name, qint64 nullValue = 0, bool *ok = nullptr) const;

private:
    // Made once per fill and shared by every copy. A name spelled as the
    // server gave it is found without case folding; other spellings fold.
    struct Fields {
        QStringList names;
        QHash<QString, int> exact;  // each name as given -> first field equal to it ignoring case
        QHash<QString, int> folded; // lower-cased name -> first field of that name
    };

    std::shared_ptr<const Fields> m_fields;
    QList<QList<QVariant>> m_rows;
    qsizetype m_row = 0;
};
