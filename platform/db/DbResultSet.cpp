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
    const bool chunked = bool(options.chunkRows);
    const int chunk = options.chunkSize > 0 ? options.chunkSize : 500;
    // rows go into `pending`: the result itself, or the chunk being filled
    DbResultSet part;
    part.m_fields = rs.m_fields;
    DbResultSet &pending = chunked ? part : rs;
    if (!chunked && total > 0)
        rs.m_rows.reserve(total);
    const int columns = record.count();
    const auto cancelled = [error] {
        if (error)
            *error = QString::fromLatin1(DbFetchOptions::CancelledText);
        return std::nullopt;
    };
    const auto handOver = [&] {
        DbResultSet out;
        out.m_fields = rs.m_fields;
        std::swap(out.m_rows, pending.m_rows);
        return options.chunkRows(std::move(out));
    };
    qint64 fetched = 0;
    qint64 reported = -1;
    while (query.next()) {
        QList<QVariant> row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << query.value(i);
        pending.m_rows.append(std::move(row));
        if (++fetched % chunk == 0) {
            if (chunked && !handOver())
                return cancelled();
            if (options.progress) {
                options.progress(fetched, total);
                reported = fetched;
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
    if (chunked && !pending.m_rows.isEmpty() && !handOver())
        return cancelled();
    // the last report always carries the total
    if (options.progress && !(reported == fetched && total == reported))
        options.progress(fetched, fetched);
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
