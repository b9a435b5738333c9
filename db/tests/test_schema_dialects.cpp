// The three schema scripts must describe the same tables: same names, same
// columns in the same order (the job editor lists the queue's columns in
// catalogue order), and the defaults the inserts rely on.

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct Column {
    QString name;
    QString definition; // the rest of the column's text, upper case
};

using Schema = QMap<QString, QList<Column>>;

QString readSource(const QString &relative)
{
    QFile file(QStringLiteral(QOVA_SOURCE_DIR "/") + relative);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString stripComments(const QString &text)
{
    static const QRegularExpression lineComment(QStringLiteral("--[^\\n]*"));
    QString out = text;
    out.remove(lineComment);
    return out;
}

QString unquote(QString name)
{
    name = name.trimmed();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name = name.mid(dot + 1);
    static const QRegularExpression quotes(QStringLiteral("[`\"\\[\\]]"));
    name.remove(quotes);
    return name;
}

// Top-level comma split of a parenthesised column list.
QStringList splitItems(const QString &body)
{
    QStringList items;
    int depth = 0;
    QString current;
    for (const QChar c : body) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        if (c == QLatin1Char(',') && depth == 0) {
            items << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.trimmed().isEmpty())
        items << current.trimmed();
    return items;
}

// Every CREATE TABLE of the script: table name -> columns in order.
Schema parseSchema(const QString &script)
{
    static const QRegularExpression createTable(
        QStringLiteral("CREATE\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?([\\w$.`\"\\[\\]]+)\\s*\\("),
        QRegularExpression::CaseInsensitiveOption);
    static const QStringList constraintWords = {
        QStringLiteral("PRIMARY"), QStringLiteral("KEY"), QStringLiteral("UNIQUE"),
        QStringLiteral("CONSTRAINT"), QStringLiteral("INDEX"), QStringLiteral("FOREIGN"),
        QStringLiteral("CHECK"),
    };
    const QString text = stripComments(script);
    Schema schema;
    auto it = createTable.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        // The body runs to the parenthesis that closes the one after the name.
        qsizetype pos = match.capturedEnd(0);
        int depth = 1;
        const qsizetype start = pos;
        while (pos < text.size() && depth > 0) {
            if (text.at(pos) == QLatin1Char('('))
                ++depth;
            else if (text.at(pos) == QLatin1Char(')'))
                --depth;
            ++pos;
        }
        const QString body = text.mid(start, pos - start - 1);
        QList<Column> columns;
        for (const QString &item : splitItems(body)) {
            const QString first = item.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
            if (constraintWords.contains(first.toUpper()))
                continue;
            columns.append({unquote(first), item.mid(first.size()).simplified().toUpper()});
        }
        schema.insert(unquote(match.captured(1)), columns);
    }
    return schema;
}

QStringList columnNames(const QList<Column> &columns)
{
    QStringList names;
    for (const Column &c : columns)
        names << c.name;
    return names;
}

const QStringList dialectFiles = {
    QStringLiteral("db/mysql/schema.sql"),
    QStringLiteral("db/sqlserver/schema.sql"),
    QStringLiteral("db/oracle/schema.sql"),
};

} // namespace

TEST(SchemaParser, ReadsTablesColumnsAndSkipsConstraints)
{
    const Schema s = parseSchema(QStringLiteral(
        "-- CREATE TABLE IN_COMMENT (X INT);\n"
        "CREATE TABLE IF NOT EXISTS `A` (ID INT NOT NULL AUTO_INCREMENT, `NAME` VARCHAR(50) NULL,\n"
        "  AMOUNT DECIMAL(10,2) DEFAULT 0, PRIMARY KEY (ID), KEY IX (NAME, AMOUNT));\n"
        "IF OBJECT_ID(N'B', N'U') IS NULL CREATE TABLE dbo.[B] ([TYPE] CHAR(1), CONSTRAINT PK PRIMARY KEY (TYPE));"));
    ASSERT_EQ(s.keys(), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(columnNames(s.value(QStringLiteral("A"))),
              QStringList({QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("AMOUNT")}));
    EXPECT_EQ(s.value(QStringLiteral("A")).at(2).definition, QStringLiteral("DECIMAL(10,2) DEFAULT 0"));
    EXPECT_EQ(columnNames(s.value(QStringLiteral("B"))), QStringList({QStringLiteral("TYPE")}));
}

TEST(SchemaDialects, DefineTheSameTablesAndColumnsInOrder)
{
    const Schema reference = parseSchema(readSource(dialectFiles.at(0)));
    ASSERT_EQ(reference.size(), 19) << "server tables in db/mysql/schema.sql";
    EXPECT_EQ(reference.value(QStringLiteral("SMS_MESSAGE_POOL")).size(), 27);

    for (const QString &file : dialectFiles.mid(1)) {
        SCOPED_TRACE(file.toStdString());
        const Schema other = parseSchema(readSource(file));
        EXPECT_EQ(other.keys(), reference.keys());
        for (auto it = reference.cbegin(); it != reference.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            EXPECT_EQ(columnNames(other.value(it.key())), columnNames(it.value()));
        }
    }
}

TEST(SchemaDialects, CarryTheDefaultsTheInsertsRelyOn)
{
    struct Expected {
        const char *table;
        const char *column;
        const char *defaultValue;
    };
    const Expected expected[] = {
        {"SMS_MESSAGE_POOL", "MESSAGE_STATUS", "0"},
        {"SMS_MESSAGE_POOL", "TRY_COUNT", "0"},
        {"SMS_MESSAGE_POOL", "UNICODE", "0"},
        {"SMS_MESSAGE_POOL", "FLASH", "0"},
        {"SMS_MESSAGE_POOL", "ACKREQD", "0"},
        {"SMS_MESSAGE_POOL", "PRIORITY", "0"},
        {"SMS_MESSAGE_POOL_IN", "RULESTAT", "0"},
        {"SMS_MESSAGE_POOL_IN", "AGENTSTAT", "0"},
        {"SMS_MESSAGE_POOL_IN", "MESSAGE_STATUS", "0"},
        {"SMS_ACCOUNT", "STATE", "0"},
        {"SMS_ACCOUNT", "DELETED", "0"},
        {"SMS_USERS", "DELETED", "0"},
        {"SMS_USERS", "CREDITS_USED", "0"},
        {"SMS_USERS", "LOGGEDIN", "0"},
        {"SMS_SERVICE", "DELETED", "0"},
        {"SMS_SERVICE", "STATE", "0"},
        {"SMS_JOBS", "STATE", "0"},
        {"SMS_RULES", "DELETED", "0"},
        {"SMS_RULES", "ACTIVE", "1"},
        {"SMS_SERVERSETTINGS", "RECEIVE_INTERVAL", "5"},
        {"SMS_ABGROUPMAPS", "CONTACT_TYPE", "'S'"},
    };
    for (const QString &file : dialectFiles) {
        SCOPED_TRACE(file.toStdString());
        const Schema schema = parseSchema(readSource(file));
        for (const Expected &e : expected) {
            SCOPED_TRACE(std::string(e.table) + "." + e.column);
            const QList<Column> columns = schema.value(QLatin1String(e.table));
            const auto found = std::find_if(columns.begin(), columns.end(), [&](const Column &c) {
                return c.name == QLatin1String(e.column);
            });
            ASSERT_NE(found, columns.end());
            const QRegularExpression pattern(QStringLiteral("\\bDEFAULT\\s+%1(\\s|$)")
                                                 .arg(QRegularExpression::escape(QLatin1String(e.defaultValue))));
            EXPECT_TRUE(pattern.match(found->definition).hasMatch()) << found->definition.toStdString();
            EXPECT_TRUE(found->definition.contains(QLatin1String("NOT NULL"))) << found->definition.toStdString();
        }
    }
}
