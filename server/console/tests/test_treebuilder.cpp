#include "server/console/TreeBuilder.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Row sets as the data access object hands them over, made by an in-memory
// SQLite database from literal SELECTs.
DbResultSet rows(const QString &sql)
{
    const QString name = QStringLiteral("treebuilder");
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name)
                                                   : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    if (!db.isOpen()) {
        db.setDatabaseName(QStringLiteral(":memory:"));
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    QSqlQuery query(db);
    EXPECT_TRUE(query.exec(sql)) << sql.toStdString() << ": " << query.lastError().text().toStdString();
    std::optional<DbResultSet> result = DbResultSet::fromQuery(query);
    EXPECT_TRUE(result.has_value());
    return result ? *result : DbResultSet();
}

DbResultSet none()
{
    return rows(QStringLiteral("SELECT 1 AS ID WHERE 0"));
}

TreeBuilder::Rows emptyRows()
{
    TreeBuilder::Rows r;
    for (DbResultSet *set : {&r.users, &r.accounts, &r.services, &r.groups, &r.rules, &r.folders, &r.jobs,
                             &r.templateFolders, &r.events, &r.categories})
        *set = none();
    return r;
}

// "key|caption|parent|icon|tag" per node.
QStringList lines(const QList<TreeBuilder::Node> &nodes)
{
    QStringList out;
    for (const TreeBuilder::Node &n : nodes)
        out << QStringLiteral("%1|%2|%3|%4|%5").arg(n.key, n.caption, n.parentKey).arg(n.icon).arg(n.tag);
    return out;
}

const QStringList topLines = {
    QStringLiteral("AC|Connections||1|"),        QStringLiteral("RE|ORVANTE Events||4|"),
    QStringLiteral("SV|Keyword Processors||6|"), QStringLiteral("US|Users||8|"),
    QStringLiteral("CN|Address Book||10|"),      QStringLiteral("RU|Message Rules||13|"),
    QStringLiteral("TM|Message Templates||15|"), QStringLiteral("JB|Jobs||16|"),
    QStringLiteral("RC|ORVANTE Contact Categories||18|"), QStringLiteral("MP|Message Processor||19|"),
};

DbResultSet events(const QString &values)
{
    return rows(QStringLiteral("SELECT column1 AS MODULE_CODE, column2 AS MODULE_NAME, column3 AS CODE, column4 AS NAME "
                               "FROM (VALUES %1)")
                    .arg(values));
}

} // namespace

TEST(TreeBuilderTest, EveryKindInItsPlaceAndOrder)
{
    TreeBuilder::Rows r;
    r.users = rows(QStringLiteral("SELECT 1 AS ID, 'SYSTEM' AS NAME UNION ALL SELECT 4, 'Ann'"));
    r.accounts = rows(QStringLiteral(
        "SELECT 1 AS ID, 'Gateway' AS NAME, 'S' AS TYPE UNION ALL SELECT 2, 'Modem', 'P' UNION ALL SELECT 3, 'Web', 'H'"));
    r.services = rows(QStringLiteral("SELECT 3 AS ID, 'Remote' AS NAME, 'I' AS TYPE UNION ALL SELECT 5, 'Echo', 'E'"));
    r.groups = rows(QStringLiteral(
        "SELECT 1 AS ID, 'Everyone' AS NAME, 0 AS FOLDER_ID UNION ALL SELECT 2, 'Night', 7"));
    r.rules = rows(QStringLiteral("SELECT 1 AS ID, 'Forward' AS NAME"));
    r.folders = rows(QStringLiteral("SELECT 7 AS ID, 'Customers' AS NAME, 'S' AS TYPE"));
    r.jobs = rows(QStringLiteral("SELECT 2 AS ID, 'Invoices' AS NAME"));
    r.templateFolders = rows(QStringLiteral(
        "SELECT 1 AS ID, 'Greetings' AS NAME, 0 AS PARENTFOLDERID UNION ALL SELECT 2, 'Seasonal', 1"));
    // One module node per run of a name; it takes the first event's code.
    r.events = events(QStringLiteral("(2, 'Finance', 3, 'Payment Overdue'), (1, 'POS', 2, 'Daily'), "
                                     "(9, 'POS', 1, 'Invoice')"));
    r.categories = rows(QStringLiteral("SELECT 'AGENT' AS CATEGORY UNION ALL SELECT 'CUSTOMER'"));

    QStringList asked;
    const TreeBuilder::Result tree = TreeBuilder::build(r, [&](const QString &code) -> std::optional<DbResultSet> {
        asked << code;
        if (code == QLatin1String("3"))
            return rows(QStringLiteral("SELECT 11 AS CODE, 'Remind' AS NAME"));
        if (code == QLatin1String("1"))
            return rows(QStringLiteral("SELECT 12 AS CODE, 'Thank' AS NAME UNION ALL SELECT 13, 'Survey'"));
        return rows(QStringLiteral("SELECT 1 AS CODE, 'x' AS NAME WHERE 0"));
    });

    QStringList expected = topLines;
    expected << QStringLiteral("AC1|Gateway|AC|3|") << QStringLiteral("AC2|Modem|AC|2|")
             << QStringLiteral("AC3|Web|AC|2|") << QStringLiteral("RM2|Finance|RE|11|")
             << QStringLiteral("RE3|Payment Overdue|RM2|4|") << QStringLiteral("RT11|Remind|RE3|5|")
             << QStringLiteral("RM1|POS|RE|11|") << QStringLiteral("RE2|Daily|RM1|4|")
             << QStringLiteral("RE1|Invoice|RM1|4|") << QStringLiteral("RT12|Thank|RE1|5|")
             << QStringLiteral("RT13|Survey|RE1|5|") << QStringLiteral("SV3|Remote|SV|7|I")
             << QStringLiteral("SV5|Echo|SV|7|E") << QStringLiteral("US1|SYSTEM|US|9|")
             << QStringLiteral("US4|Ann|US|9|") << QStringLiteral("FO7|Customers|CN|11|")
             << QStringLiteral("GR1|Everyone|CN|12|") << QStringLiteral("GR2|Night|FO7|12|")
             << QStringLiteral("RU1|Forward|RU|14|") << QStringLiteral("TM1|Greetings|TM|11|")
             << QStringLiteral("TM2|Seasonal|TM1|11|") << QStringLiteral("JB2|Invoices|JB|17|")
             << QStringLiteral("RCAGENT|AGENT|RC|18|") << QStringLiteral("RCCUSTOMER|CUSTOMER|RC|18|");
    EXPECT_EQ(lines(tree.nodes), expected);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")}));
    EXPECT_TRUE(tree.notes.isEmpty()) << tree.notes.join(u'\n').toStdString();
    EXPECT_FALSE(tree.failure.has_value());
}

TEST(TreeBuilderTest, BadRowsArePlacedOrLeftOutAndTheRestIsBuilt)
{
    TreeBuilder::Rows r = emptyRows();
    // Module code 1 under a second name shares the first node; event code 1
    // a second time is left out with its tasks.
    r.events = events(QStringLiteral("(1, 'POS', 1, 'A'), (1, 'Retail', 2, 'B'), (2, 'Stock', 1, 'A again')"));
    r.groups = rows(QStringLiteral("SELECT 5 AS ID, 'Lost' AS NAME, 99 AS FOLDER_ID"));
    // 1 under 3 under 4 (parents with higher ids), 2's parent missing, 6 and
    // 7 each other's parent.
    r.templateFolders = rows(QStringLiteral(
        "SELECT column1 AS ID, column2 AS NAME, column3 AS PARENTFOLDERID FROM (VALUES (1, 'Child', 3), "
        "(2, 'Orphan', 50), (3, 'Parent', 4), (4, 'Root', 0), (6, 'LoopA', 7), (7, 'LoopB', 6))"));
    r.jobs = rows(QStringLiteral("SELECT 8 AS ID, 'Still built' AS NAME"));

    QStringList asked;
    const TreeBuilder::Result tree = TreeBuilder::build(r, [&](const QString &code) -> std::optional<DbResultSet> {
        asked << code;
        return rows(QStringLiteral("SELECT 1 AS CODE, 'x' AS NAME WHERE 0"));
    });

    QStringList expected = topLines;
    expected << QStringLiteral("RM1|POS|RE|11|") << QStringLiteral("RE1|A|RM1|4|") << QStringLiteral("RE2|B|RM1|4|")
             << QStringLiteral("RM2|Stock|RE|11|") << QStringLiteral("GR5|Lost|CN|12|")
             << QStringLiteral("TM4|Root|TM|11|") << QStringLiteral("TM3|Parent|TM4|11|")
             << QStringLiteral("TM1|Child|TM3|11|") << QStringLiteral("TM2|Orphan|TM|11|")
             << QStringLiteral("TM6|LoopA|TM|11|") << QStringLiteral("TM7|LoopB|TM6|11|")
             << QStringLiteral("JB8|Still built|JB|17|");
    EXPECT_EQ(lines(tree.nodes), expected);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_FALSE(tree.failure.has_value());
    EXPECT_EQ(tree.notes,
              (QStringList{QStringLiteral(" Navigation tree: a second node RM1 (Retail) left out."),
                           QStringLiteral(" Navigation tree: a second node RE1 (A again) left out."),
                           QStringLiteral(" Navigation tree: no parent node FO99 for GR5 (Lost), shown under CN."),
                           QStringLiteral(" Navigation tree: no parent node TM50 for TM2 (Orphan), shown under TM."),
                           QStringLiteral(" Navigation tree: no parent node TM7 for TM6 (LoopA), shown under TM.")}));
}

TEST(TreeBuilderTest, AFailingTaskQueryEndsTheBuildAfterItsEvent)
{
    TreeBuilder::Rows r = emptyRows();
    r.events = events(QStringLiteral("(1, 'POS', 1, 'A'), (1, 'POS', 2, 'B'), (1, 'POS', 3, 'C')"));
    r.users = rows(QStringLiteral("SELECT 1 AS ID, 'SYSTEM' AS NAME"));

    const struct {
        const char *name;
        bool throws;
    } cases[] = {{"throws", true}, {"no row set", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TreeBuilder::Result tree = TreeBuilder::build(r, [&](const QString &code) -> std::optional<DbResultSet> {
            if (code == QLatin1String("2")) {
                if (c.throws)
                    throw ErrorException(-2147217900, QStringLiteral("lost"), QStringLiteral("clsData"));
                return std::nullopt;
            }
            return rows(QStringLiteral("SELECT 10 + ") + code + QStringLiteral(" AS CODE, 'T' AS NAME"));
        });
        QStringList expected = topLines;
        expected << QStringLiteral("RM1|POS|RE|11|") << QStringLiteral("RE1|A|RM1|4|")
                 << QStringLiteral("RT11|T|RE1|5|") << QStringLiteral("RE2|B|RM1|4|");
        EXPECT_EQ(lines(tree.nodes), expected);
        ASSERT_TRUE(tree.failure.has_value());
        if (c.throws) {
            EXPECT_EQ(tree.failure->description, QStringLiteral("lost"));
        }
    }
}

TEST(TreeBuilderTest, ReloadOnlyWhenTheClickLeavesWhatTheListShows)
{
    const struct {
        const char *key;
        const char *type;
        const char *id;
        bool mark;
        bool reload;
    } cases[] = {
        {"AC5", "AC", "3", false, false}, // the list holds every connection
        {"AC", "AC", "3", false, false},
        {"US2", "US", "", false, false},
        {"MP", "MP", "", false, false},
        {"AC", "US", "", false, true},
        {"US2", "AC", "2", false, true},
        {"TM4", "TM", "4", false, false}, // the same template folder again
        {"TM5", "TM", "4", false, true},
        {"TM", "TM", "4", false, true},
        {"GR1", "GR", "1", false, false},
        {"FO2", "FO", "1", false, true},
        {"RE7", "RE", "", false, true},
        {"RT3", "RT", "2", false, true},
        {"RM1", "RM", "1", false, false},
        {"US2", "US", "2", true, true}, // the refresh's reload mark
        {"", "", "", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " after " + c.type + c.id);
        EXPECT_EQ(TreeBuilder::needsReload(QString::fromLatin1(c.key), QString::fromLatin1(c.type),
                                           QString::fromLatin1(c.id), c.mark),
                  c.reload);
    }
}

TEST(TreeBuilderTest, ExpandFlagsFollowTheNodesKind)
{
    const struct {
        const char *key;
        const char *flag; // "" for none
    } cases[] = {
        {"AC", "AC"}, {"AC5", "AC"}, {"RE", "RE"}, {"RE7", "RE"}, {"SV3", "SV"}, {"US", "US"},
        {"CN", "CN"}, {"RU", "RU"},  {"TM3", "TM"}, {"JB", "JB"}, {"RCAGENT", "RC"},
        {"RM1", ""},  {"FO1", ""},   {"GR2", ""},   {"RT4", ""},  {"MP", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        const std::optional<QString> flag = TreeBuilder::flagAfterExpand(QString::fromLatin1(c.key));
        EXPECT_EQ(flag.value_or(QString()), QString::fromLatin1(c.flag));
    }
    EXPECT_EQ(TreeBuilder::flaggedTypes(),
              (QStringList{QStringLiteral("AC"), QStringLiteral("RE"), QStringLiteral("SV"), QStringLiteral("US"),
                           QStringLiteral("CN"), QStringLiteral("RU"), QStringLiteral("TM"), QStringLiteral("JB"),
                           QStringLiteral("RC")}));
}
