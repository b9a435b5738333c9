#include "impexp/ColumnMapping.h"
#include "impexp/ImportRowBuilder.h"
#include "impexp/ImportRunner.h"
#include "impexp/ImportSource.h"
#include "impexp/PickerTreeBuilder.h"
#include "impexp/PreviewBuilder.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace impexp;

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

TEST(ImportSourceTest, DecodesAndCountsLines)
{
    QTemporaryDir dir;
    const struct {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"Ren\xe9,\x80\r\nx", {QString::fromUtf8("René,€"), "x"}},                       // Windows-1252
        {"\xef\xbb\xbfRen\xc3\xa9\r\n", {QString::fromUtf8("René")}},                    // UTF-8 with BOM
        {"Ren\xc3\xa9\n\nb\n", {QString::fromUtf8("René"), "", "b"}},                    // UTF-8, LF only
        {"a\rb\r\rc", {"a", "b", "", "c"}},                               // lone CR
        {"", {}},
    };
    for (const auto &c : cases) {
        ImportSource source;
        ASSERT_TRUE(source.load(writeFile(dir, "in.csv", c.bytes)));
        EXPECT_EQ(source.lines(), c.lines) << c.bytes.toHex().toStdString();
        EXPECT_EQ(source.mLineCount(), c.lines.size());
    }
    ImportSource missing;
    EXPECT_FALSE(missing.load(dir.filePath("none.csv")));
}

TEST(PreviewBuilderTest, ColumnsFromTheStartRowAndOneRowPerLine)
{
    const QStringList lines = {"h1,h2", "x", "Ann,\"12, High St\",9876,extra", "Bob", ""};
    int lastLine = 0;
    const Preview preview = PreviewBuilder::build(lines, 3, u',', [&](int n) { lastLine = n; });
    EXPECT_EQ(preview.columnCount, 4);
    ASSERT_EQ(preview.rows.size(), 3);
    EXPECT_EQ(preview.rows.at(0).key, "CN3");
    EXPECT_EQ(preview.rows.at(0).fields, QStringList({"Ann", "12, High St", "9876", "extra"}));
    EXPECT_EQ(preview.rows.at(1).fields, QStringList({"Bob", "", "", ""}));
    EXPECT_EQ(preview.rows.at(2).key, "CN5");
    EXPECT_EQ(lastLine, 5);

    const Preview fewer = PreviewBuilder::build({"a,b", "1,2,3"}, 1, u',');
    EXPECT_EQ(fewer.rows.at(1).fields, QStringList({"1", "2"}));

    const Preview past = PreviewBuilder::build(lines, 6, u',');
    EXPECT_TRUE(past.pastEnd);
    EXPECT_EQ(past.columnCount, 0);
    EXPECT_TRUE(past.rows.isEmpty());

    const Preview emptyStart = PreviewBuilder::build(lines, 5, u',');
    EXPECT_EQ(emptyStart.columnCount, 0);
    EXPECT_TRUE(emptyStart.rows.isEmpty());
}

TEST(PreviewBuilderTest, ColumnValueByMapping)
{
    ColumnMappingRows mapping;
    ColumnMapping::Reset(mapping);
    mapping[0] = {"0", "FirstName"};
    mapping[1] = {"2", "City"};
    mapping[2] = {"1", "city"}; // a later row of the same name is not used
    mapping[3] = {"7", "Zip"};
    const QString longValue = QString(' ') + QString(51, 'x');
    const PreviewRow row{"CN1", {"Ann", "Paris", longValue}};
    const struct {
        QString field;
        QString expected;
    } cases[] = {
        {"FirstName", "Ann"},
        {" firstname ", "Ann"},
        {"CITY", QString(50, 'x')},
        {"Zip", ""},      // beyond the fields
        {"Email", ""},    // not mapped
    };
    for (const auto &c : cases)
        EXPECT_EQ(PreviewBuilder::GetColumnValue(row, mapping, c.field), c.expected) << c.field.toStdString();
    const PreviewRow exact{"CN1", {QString(49, 'y') + ' '}};
    EXPECT_EQ(PreviewBuilder::GetColumnValue(exact, mapping, "FirstName"), exact.fields.at(0)); // 50 stay untrimmed
}

QList<MappingChoice> choices(const QStringList &typed)
{
    QList<MappingChoice> rows;
    for (const QString &text : typed)
        rows << ColumnMapping::commitChoice(text);
    return rows;
}

TEST(ColumnMappingTest, OkChecksGiveTheFirstFailure)
{
    const QString mandatory =
        "The First Name and Mobile Number fields are mandatory and have to be mapped to some source fields.";
    const struct {
        QStringList typed;
        QString expected;
    } cases[] = {
        {{"FirstName", "", ""}, mandatory},
        {{"FirstName", "FirstName", "City"}, "A destination field can be mapped to a source field only once."},
        {{"FirstName", "MobileNumber", "Nowhere"}, "Invalid destination field name in row no 3"},
        {{"FirstName", "<ignore>", "MobileNumber"}, ""},
        {{"fi", "mob", "ci"}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ColumnMapping::check(choices(c.typed)), c.expected) << c.typed.join('|').toStdString();
}

TEST(ColumnMappingTest, TypedPrefixCommitsTheEntrysName)
{
    const struct {
        QString typed;
        QString field;
        int index;
    } cases[] = {
        {"Ci", "City", 11}, {"firstname", "FirstName", 1}, {"COUNTRYC", "CountryCode", 9},
        {"<", "<ignore>", -1}, {"Country", "Country", 13}, {"countr", "CountryCode", 9}, {"Nowhere", "Nowhere", -1}, {"", "", -1},
    };
    for (const auto &c : cases) {
        const MappingChoice choice = ColumnMapping::commitChoice(c.typed);
        EXPECT_EQ(choice.field, c.field) << c.typed.toStdString();
        EXPECT_EQ(choice.index, c.index) << c.typed.toStdString();
    }
    EXPECT_EQ(ColumnMapping::FieldIndex("Hobby"), 20);
    EXPECT_EQ(ColumnMapping::FieldIndex("hobby"), -1);
    EXPECT_EQ(ColumnMapping::FieldIndex("<ignore>"), -1);
}

TEST(ColumnMappingTest, CompactionAndDefaults)
{
    ColumnMappingRows mapping = ColumnMapping::compact(choices({"FirstName", "", "MobileNumber", "<ignore>"}));
    EXPECT_EQ(mapping[0], (ColumnMappingRow{"0", "FirstName"}));
    EXPECT_EQ(mapping[1], (ColumnMappingRow{"2", "MobileNumber"}));
    for (size_t i = 2; i < mapping.size(); ++i)
        EXPECT_EQ(mapping[i], ColumnMappingRow{});
    EXPECT_EQ(ColumnMapping::MappedFieldName(mapping, 2), "MobileNumber");
    EXPECT_EQ(ColumnMapping::MappedFieldName(mapping, 1), "");

    ColumnMapping::Reset(mapping);
    EXPECT_FALSE(ColumnMapping::hasField(mapping));
    mapping[10] = {"-1", "Hobby"};
    ColumnMapping::SetDefaultMapping(mapping);
    EXPECT_EQ(mapping[5], (ColumnMappingRow{"5", "MobileNumber"}));
    EXPECT_EQ(mapping[7], (ColumnMappingRow{"7", "Sex"}));
    EXPECT_EQ(mapping[8], (ColumnMappingRow{"-1", ""}));
    EXPECT_EQ(mapping[10], (ColumnMappingRow{"-1", "Hobby"}));
}

TEST(PickerTreeBuilderTest, TreesByRightsAndPlace)
{
    PickerTreeBuilder client;
    client.addRoots(true, true);
    client.addFolders(true, {{7, "Mine"}, {8, "Nested"}});
    client.addFolders(false, {{3, "Shared"}});
    ASSERT_TRUE(client.addGroups(true, {{5, "Team", 7}, {6, "Top", 0}}));
    ASSERT_TRUE(client.addGroups(false, {{9, "All", 3}}));
    QStringList seen;
    for (const PickerNode &node : client.nodes())
        seen << node.key + '<' + node.parentKey;
    EXPECT_EQ(seen, QStringList({"SFLD0<", "LFLD0<", "LFLD7<LFLD0", "LFLD8<LFLD0", "SFLD3<SFLD0", "LCGR5<LFLD7",
                                 "LCGR6<LFLD0", "SHGR9<SFLD3"}));
    EXPECT_EQ(client.expandedRoot(), "LFLD0");
    EXPECT_EQ(client.nodes().first().text, "Shared Contacts");

    PickerTreeBuilder server;
    server.addRoots(true, false);
    EXPECT_EQ(server.expandedRoot(), "SFLD0");
    server.addFolders(false, {{1, "A"}});
    EXPECT_FALSE(server.addGroups(false, {{2, "ok", 1}, {3, "lost", 44}, {4, "after", 0}}));
    EXPECT_EQ(server.nodes().size(), 3); // the fill stops at the lost group

    PickerTreeBuilder none;
    none.addRoots(false, false);
    EXPECT_TRUE(none.nodes().isEmpty());
    EXPECT_TRUE(none.expandedRoot().isEmpty());
}

TEST(PickerTreeBuilderTest, KeysNameTheTarget)
{
    const struct {
        QString key;
        bool valid;
        ImportToType type;
        QString id;
    } cases[] = {
        {"SFLD0", true, SharedFolder, "0"}, {"SHGR12", true, SharedGroup, "12"},
        {"LFLD 7 ", true, LocalFolder, "7"}, {"LCGR3", true, LocalGroup, "3"}, {"XXXX1", false, SharedFolder, ""},
    };
    for (const auto &c : cases) {
        const std::optional<ImportTarget> target = PickerTreeBuilder::parseKey(c.key);
        ASSERT_EQ(target.has_value(), c.valid) << c.key.toStdString();
        if (target) {
            EXPECT_EQ(target->type, c.type);
            EXPECT_EQ(target->id, c.id);
        }
    }
}

TEST(ImportRowBuilderTest, ChecksAndConversions)
{
    const QString notNumeric = "QOVAImpExp: Mobile No is not numeric or Contact name is missing at record no 4";
    const struct {
        QHash<QString, QString> values;
        QString prefix;
        bool onlyIfNotPresent;
        QString mobile;    // stored number, when accepted
        QString rejection; // the log line, when refused
    } cases[] = {
        {{{"MobileNumber", "9198"}}, "", false, "9198", ""},
        {{{"MobileNumber", "9198"}}, "0", false, "9198", ""},
        {{{"MobileNumber", "9198"}}, "+91", false, "+919198", ""},
        {{{"MobileNumber", "9198"}}, "91", true, "9198", ""},
        {{{"MobileNumber", "9198"}}, "91", false, "919198", ""},
        {{{"MobileNumber", "8198"}}, "91", true, "918198", ""},
        {{{"MobileNumber", " "}}, "91", false, "", notNumeric},
        {{{"MobileNumber", "98 76"}}, "", false, "", notNumeric},
        {{{"MobileNumber", "9876"}, {"FirstName", " "}}, "", false, "", notNumeric},
        {{{"MobileNumber", "1"}, {"Sex", "Male"}}, "", false, "", "QOVAImpExp: Invalid gender.4"},
        {{{"MobileNumber", "1"}, {"Birthday", "31/02/2001"}}, "", false, "", "QOVAImpExp: Invalid date of birth.4"},
        {{{"MobileNumber", "1"}, {"Anniversary", "x"}}, "", false, "", "QOVAImpExp: Invalid anniversory date.4"},
        {{{"MobileNumber", "x"}, {"Sex", "Q"}, {"Anniversary", "x"}}, "", false, "",
         "QOVAImpExp: Invalid anniversory date.4"},
    };
    for (const auto &c : cases) {
        QHash<QString, QString> values = c.values;
        if (!values.contains("FirstName"))
            values.insert("FirstName", "Ann");
        const ImportRow row =
            ImportRowBuilder::build([&](const QString &f) { return values.value(f); }, {c.prefix, c.onlyIfNotPresent, 5, 9}, 4);
        EXPECT_EQ(row.rejection, c.rejection) << c.prefix.toStdString() << " " << values.value("MobileNumber").toStdString();
        if (row.accepted()) {
            EXPECT_EQ(row.values.at(4).toString(), c.mobile);
        }
    }
}

TEST(ImportRowBuilderTest, StoredValues)
{
    const struct {
        QString field;
        QString text;
        int column; // index among the 22 bound values
        QVariant expected;
    } cases[] = {
        {"Email", "ann@example", 5, ""},
        {"Email", "ann@example.com", 5, "ann@example.com"},
        {"Sex", "m", 9, "M"},
        {"Sex", "", 9, ""},
        {"Age", "7.5", 11, 8},
        {"Age", "6.5", 11, 6},
        {"Age", "x", 11, 0},
        {"Age", "12345678901", 11, qint64(12345678901)}, // left for the database to refuse
        {"Birthday", "03/04/2001", 19, QDate(2001, 4, 3)},
        {"Birthday", "2001-02-28", 19, QDate(2001, 2, 28)},
        {"Anniversary", "", 20, QVariant(QMetaType::fromType<QDate>())},
        {"HomePhone", "0123", 16, "0123"},
    };
    for (const auto &c : cases) {
        const QHash<QString, QString> values = {{"FirstName", "Ann"}, {"MobileNumber", "98"}, {c.field, c.text}};
        const ImportRow row = ImportRowBuilder::build([&](const QString &f) { return values.value(f); }, {"", false, 5, 9}, 1);
        ASSERT_TRUE(row.accepted()) << row.rejection.toStdString();
        ASSERT_EQ(row.values.size(), 22);
        EXPECT_EQ(row.values.at(c.column), c.expected) << c.field.toStdString() << " " << c.text.toStdString();
        EXPECT_EQ(row.values.at(c.column).isNull(), c.expected.isNull());
        EXPECT_FALSE(row.values.at(2).toString().isNull()); // an unmapped text is stored empty, not Null
        EXPECT_EQ(row.values.at(0), 5);
        EXPECT_EQ(row.values.at(8), 9);
    }
}

TEST(ImportRunnerTest, BadFileBesideTheSource)
{
    EXPECT_EQ(ImportRunner::badFileFor("/d/x.json"), "/d/x.bad");
    EXPECT_EQ(ImportRunner::badFileFor("/d/a.b.csv"), "/d/a.b.bad");
    EXPECT_EQ(ImportRunner::badFileFor("/d/data"), "/d/data.bad");
}

} // namespace
