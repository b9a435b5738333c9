#include "platform/db/DbResultSet.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

std::optional<DbResultSet> DbResultSet::fromQuery(QSqlQuery &query, const DbFetchOptions &options, QString *error)
{
    DbResultSet rs;
    const QSqlRecord record = query.record();
    auto fields = std::make_shared<Fields>();
    fields->names.reserve(record.count());
    for (int i = 0; i < record.count(); ++i) {
        const QString name = record.fieldName(i);
        fields->names << name;
        const QString lower = name.toLower();
        auto folded = fields->folded.constFind(lower);
        if (folded == fields->folded.cend())
            folded = fields->folded.insert(lower, i);
        if (!fields->exact.contains(name))
            fields->exact.insert(name, folded.value());
    }
    rs.m_fields = std::move(fields);

    const qint64 total = query.isSelect() ? query.size() : 0;
    if (total > 0)
        rs.m_rows.reserve(total);
    const int chunk = options.chunkSize > 0 ? options.chunkSize : 500;
    const int columns = record.count();
    qint64 reported = -1;
    while (query.next()) {
        QList<QVariant> row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << query.value(i);
        rs.m_rows.append(std::move(row));
        if (rs.m_rows.size() % chunk == 0) {
            if (options.progress) {
                options.progress(rs.m_rows.size(), total);
                reported = rs.m_rows.size();
            }
            if (options.yieldBetweenChunks) {
                QCoreApplication::processEvents();
                // a yield may have closed the connection, which ends the query
                if (!query.isActive()) {
                    if (error)
                        *error = QStringLiteral("The connection was closed while rows were being fetched");
                    return std::nullopt;
                }
            }
        }
    }
    if (query.lastError().isValid()) {
        if (error)
            *error = query.lastError().text();
        return std::nullopt;
    }
    // the last report always carries the total
    if (options.progress && !(reported == rs.m_rows.size() && total == reported))
        options.progress(rs.m_rows.size(), rs.m_rows.size());
    return rs;
}

int DbResultSet::fieldIndex(const QString &name) const
{
    if (!m_fields)
        return -1;
    const auto exact = m_fields->exact.constFind(name);
    if (exact != m_fields->exact.cend())
        return exact.value();
    return m_fields->folded.value(name.toLower(), -1);
}

void DbResultSet::moveNext()
{
    if (m_row < m_rows.size())
        ++m_row;
}

QVariant DbResultSet::value(int field) const
{
    if (isEof() || field < 0 || field >= fieldCount())
        return QVariant();
    return m_rows[m_row][field];
}

QString DbResultSet::text(const QString &name, const QString &nullText) const
{
    const QVariant v = value(name);
    return v.isNull() ? nullText : v.toString();
}

int DbResultSet::toInt(const QString &name, int nullValue, bool *ok) const
{
    const QVariant v = value(name);
    if (v.isNull()) {
        if (ok)
            *ok = true;
        return nullValue;
    }
    return v.toInt(ok);
}

qint64 DbResultSet::toLongLong(const QString &name, qint64 nullValue, bool *ok) const
{
    const QVariant v = value(name);
    if (v.isNull()) {
        if (ok)
            *ok = true;
        return nullValue;
    }
    return v.toLongLong(ok);
}
