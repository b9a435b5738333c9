#include "platform/db/BulkStatement.h"

#include "platform/db/DbConnection.h"

#include <QDateTime>
#include <QSqlDriver>

#include <mysql.h>

#include <cstring>
#include <vector>

struct BulkStatement::Handle {
    MYSQL_STMT *stmt;
};

namespace {

enum class Kind { Integer, Double, Text };

// NULL as Qt's own binding takes it: a null variant, or a null text, octets or time inside one
bool isNullValue(const QVariant &v)
{
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString().isNull();
    case QMetaType::QByteArray:
        return v.toByteArray().isNull();
    case QMetaType::QDateTime:
        return !v.toDateTime().isValid();
    case QMetaType::QDate:
        return !v.toDate().isValid();
    case QMetaType::QTime:
        return !v.toTime().isValid();
    default:
        return false;
    }
}

Kind kindOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return Kind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Double;
    default:
        return Kind::Text;
    }
}

// One parameter's values for every row, laid out as the array binding reads them.
struct Column {
    Kind kind = Kind::Text;
    std::vector<long long> integers;
    std::vector<double> doubles;
    std::vector<QByteArray> texts;
    std::vector<char *> pointers;
    std::vector<unsigned long> lengths;
    std::vector<char> indicators;

    void fill(const QList<QVariantList> &rows, int at)
    {
        kind = Kind::Text;
        for (const QVariantList &row : rows) {
            if (!isNullValue(row.at(at))) {
                kind = kindOf(row.at(at));
                break;
            }
        }
        const size_t n = size_t(rows.size());
        indicators.assign(n, STMT_INDICATOR_NONE);
        integers.assign(kind == Kind::Integer ? n : 0, 0);
        doubles.assign(kind == Kind::Double ? n : 0, 0);
        texts.assign(kind == Kind::Text ? n : 0, QByteArray());
        for (size_t i = 0; i < n; ++i) {
            const QVariant &v = rows.at(qsizetype(i)).at(at);
            if (isNullValue(v))
                indicators[i] = STMT_INDICATOR_NULL;
            else if (kind == Kind::Integer)
                integers[i] = v.toLongLong();
            else if (kind == Kind::Double)
                doubles[i] = v.toDouble();
            else
                texts[i] = v.toString().toUtf8();
        }
        pointers.clear();
        lengths.clear();
        if (kind == Kind::Text) {
            for (QByteArray &t : texts) {
                pointers.push_back(t.data());
                lengths.push_back((unsigned long)t.size());
            }
        }
    }

    MYSQL_BIND bind()
    {
        MYSQL_BIND b;
        std::memset(&b, 0, sizeof b);
        b.u.indicator = indicators.data();
        switch (kind) {
        case Kind::Integer:
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = integers.data();
            break;
        case Kind::Double:
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = doubles.data();
            break;
        case Kind::Text:
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = pointers.data();
            b.length = lengths.data();
            break;
        }
        return b;
    }
};

QString statementError(MYSQL_STMT *stmt)
{
    return QString::fromUtf8(mysql_stmt_error(stmt)) + QStringLiteral(" (") + QString::number(mysql_stmt_errno(stmt))
        + QLatin1Char(')');
}

} // namespace

void *BulkStatement::nativeHandle(const DbConnection &connection)
{
    if (connection.dialect() != DBType::Dialect::MySql || !connection.isOpen())
        return nullptr;
    const QSqlDriver *driver = connection.database().driver();
    if (!driver)
        return nullptr;
    const QVariant handle = driver->handle();
    // Qt names the type by the struct behind the typedef
    if (!handle.isValid() || std::strcmp(handle.typeName(), "st_mysql*") != 0)
        return nullptr;
    return *static_cast<MYSQL *const *>(handle.constData());
}

bool BulkStatement::isSupported(const DbConnection &connection)
{
    return nativeHandle(connection) != nullptr;
}

BulkStatement::BulkStatement(DbConnection &connection, const QString &sql)
{
    MYSQL *mysql = static_cast<MYSQL *>(nativeHandle(connection));
    if (!mysql) {
        fail(QStringLiteral("bulk statements need an open MYSQL connection"));
        return;
    }
    MYSQL_STMT *stmt = mysql_stmt_init(mysql);
    if (!stmt) {
        fail(QStringLiteral("no statement handle: ") + QString::fromUtf8(mysql_error(mysql)));
        return;
    }
    const QByteArray text = sql.toUtf8();
    if (mysql_stmt_prepare(stmt, text.constData(), (unsigned long)text.size()) != 0) {
        fail(statementError(stmt));
        mysql_stmt_close(stmt);
        return;
    }
    m_parameterCount = int(mysql_stmt_param_count(stmt));
    m_statement = new Handle{stmt};
}

BulkStatement::~BulkStatement()
{
    // safe after the connection closed too: the library then only frees it
    if (m_statement)
        mysql_stmt_close(m_statement->stmt);
    delete m_statement;
}

bool BulkStatement::fail(const QString &error)
{
    m_error = error;
    return false;
}

std::optional<qint64> BulkStatement::execute(const QList<QVariantList> &rows)
{
    if (!m_statement) {
        fail(m_error.isEmpty() ? QStringLiteral("not prepared") : m_error);
        return std::nullopt;
    }
    if (rows.isEmpty())
        return 0;
    for (const QVariantList &row : rows) {
        if (row.size() != m_parameterCount) {
            fail(QStringLiteral("a row carries %1 values for %2 parameters").arg(row.size()).arg(m_parameterCount));
            return std::nullopt;
        }
    }
    MYSQL_STMT *stmt = m_statement->stmt;
    std::vector<Column> columns(static_cast<size_t>(m_parameterCount));
    std::vector<MYSQL_BIND> binds(static_cast<size_t>(m_parameterCount));
    for (int c = 0; c < m_parameterCount; ++c) {
        columns[size_t(c)].fill(rows, c);
        binds[size_t(c)] = columns[size_t(c)].bind();
    }
    unsigned int size = (unsigned int)rows.size();
    if (mysql_stmt_attr_set(stmt, STMT_ATTR_ARRAY_SIZE, &size) != 0
        || (m_parameterCount > 0 && mysql_stmt_bind_param(stmt, binds.data()) != 0)
        || mysql_stmt_execute(stmt) != 0) {
        fail(statementError(stmt));
        return std::nullopt;
    }
    m_error.clear();
    m_lastInsertId = qint64(mysql_stmt_insert_id(stmt));
    return qint64(mysql_stmt_affected_rows(stmt));
}
