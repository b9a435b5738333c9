#include "server/runtime/SystemTables.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QString normalised(QString text)
{
    static const QRegularExpression comment(QStringLiteral("--[^\\n]*"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.remove(comment).replace(blanks, QStringLiteral(" ")).trimmed();
}

QString script(const char *dialect)
{
    QFile f(QStringLiteral(QOVA_SOURCE_DIR "/db/%1/schema.sql").arg(QLatin1String(dialect)));
    return f.open(QIODevice::ReadOnly) ? normalised(QString::fromUtf8(f.readAll())) : QString();
}

} // namespace

// What the start-up creates is what each dialect's schema script creates, so
// an installed database ends up as a new one.
TEST(SystemTables, EachStatementIsTheSchemaScriptsOwn)
{
    const struct {
        const char *word;
        const char *folder;
        int objects; // the dialect's table, indexes, sequence and trigger
    } dialects[] = {{"MYSQL", "mysql", 3}, {"SQL", "sqlserver", 3}, {"ORACLE", "oracle", 5}};
    for (const auto &d : dialects) {
        SCOPED_TRACE(d.word);
        const QString text = script(d.folder);
        ASSERT_FALSE(text.isEmpty());
        int objects = 0;
        for (const SystemTables::Object &object : SystemTables::objects()) {
            const QString name = object.name.forWord(QString::fromLatin1(d.word));
            QString create = object.create.forWord(QString::fromLatin1(d.word));
            EXPECT_EQ(name.isEmpty(), create.isEmpty()) << name.toStdString();
            if (name.isEmpty())
                continue;
            ++objects;
            // A statement the driver would read placeholders in goes quoted.
            static const QRegularExpression quoted(QStringLiteral("^BEGIN EXECUTE IMMEDIATE '(.*)'; END;$"),
                                                   QRegularExpression::DotMatchesEverythingOption);
            if (const QRegularExpressionMatch m = quoted.match(create); m.hasMatch())
                create = m.captured(1);
            else
                EXPECT_FALSE(create.contains(u':')) << create.toStdString();
            EXPECT_TRUE(create.contains(name)) << create.toStdString();
            QString expected = normalised(create);
            // The MySQL script has its keys inside the table's statement.
            static const QRegularExpression index(QStringLiteral("^CREATE (UNIQUE )?INDEX (\\w+) ON \\w+ (\\(.*\\))$"));
            if (const QRegularExpressionMatch m = index.match(expected); m.hasMatch() && QLatin1String(d.word) == "MYSQL")
                expected = m.captured(1) + QStringLiteral("KEY ") + m.captured(2) + u' ' + m.captured(3);
            else if (!expected.endsWith(u';'))
                expected += u';';
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
        }
        EXPECT_EQ(objects, d.objects);
    }
}
