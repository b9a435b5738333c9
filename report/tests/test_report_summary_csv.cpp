#include "report/ReportCsv.h"
#include "report/ReportSortRules.h"
#include "report/StatusSummary.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A per-state count as the database gives it, from an in-memory table.
DbResultSet statusRows(const QList<std::pair<int, int>> &rows)
{
    static int n = 0;
    const QString name = QStringLiteral("summary%1").arg(++n);
    DbResultSet result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE T (MESSAGE_STATUS INT, N INT)"));
        for (const auto &[status, count] : rows)
            q.exec(QStringLiteral("INSERT INTO T VALUES (%1, %2)").arg(status).arg(count));
        q.exec(QStringLiteral("SELECT MESSAGE_STATUS, N FROM T"));
        result = *DbResultSet::fromQuery(q);
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

} // namespace

TEST(StatusSummaryTest, CountsPerStateMakeTheSummaryLine)
{
    const QString gap(25, u' ');
    struct Case {
        QList<std::pair<int, int>> rows;
        qint32 total;
        QString text;
        bool failed;
    };
    const Case cases[] = {
        {{{4, 5}, {3, 3}}, 8,
            QStringLiteral("Total : 8") + gap + QStringLiteral("Successful : 8") + gap + QStringLiteral("Failed : 0")
                + gap + QStringLiteral("Unsent : 0") + gap + QStringLiteral("Ack Pending : 0"),
            false},
        {{{0, 2}, {1, 1}, {2, 4}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}}, 13,
            QStringLiteral("Total : 13") + gap + QStringLiteral("Successful : 0") + gap + QStringLiteral("Failed : 4")
                + gap + QStringLiteral("Unsent : 2") + gap + QStringLiteral("Ack Pending : 1"),
            true},
        {{}, 0,
            QStringLiteral("Total : 0") + gap + QStringLiteral("Successful : 0") + gap + QStringLiteral("Failed : 0")
                + gap + QStringLiteral("Unsent : 0") + gap + QStringLiteral("Ack Pending : 0"),
            false},
    };
    for (const Case &t : cases) {
        StatusCounters counters;
        counters.TotalCount = t.total;
        counters.SuccessfulCount = 99; // left from an earlier fetch
        EXPECT_EQ(StatusSummary::takeStatusRows(counters, statusRows(t.rows)), t.failed);
        EXPECT_EQ(StatusSummary::text(counters), t.text);
    }
    EXPECT_EQ(StatusSummary::incomingText(3), QStringLiteral("Total : 3"));
}

TEST(ReportCsvTest, LinesKeepTheShownCellsWithTheReplacements)
{
    struct Case {
        const char *name;
        QStringList cells;
        QList<bool> hidden;
        QString line;
    };
    const Case cases[] = {
        {"comma in a cell", {QStringLiteral("1"), QStringLiteral("a,b"), QStringLiteral("c")}, {},
         QStringLiteral("1,a b,c")},
        {"double quote unchanged", {QStringLiteral("say \"hi\""), QStringLiteral("x")}, {},
         QStringLiteral("say \"hi\",x")},
        {"CR LF in a message", {QStringLiteral("Line one\r\nline two"), QStringLiteral("9")}, {},
         QStringLiteral("Line one line two,9")},
        {"lone LF", {QStringLiteral("join\ned")}, {}, QStringLiteral("joined")},
        {"empty cells", {QString(), QStringLiteral("b"), QString()}, {}, QStringLiteral(",b,")},
        {"hidden columns skipped",
         {QString(), QStringLiteral("7"), QStringLiteral("3"), QStringLiteral("Failed"), QStringLiteral("2")},
         {true, false, true, false, true}, QStringLiteral("7,Failed")},
        {"nothing shown", {QStringLiteral("x")}, {true}, QString()},
    };
    for (const Case &t : cases)
        EXPECT_EQ(ReportCsv::line(t.cells, t.hidden), t.line) << t.name;

    EXPECT_EQ(ReportCsv::encoded(QStringLiteral("€,Ω")), QByteArray("\xE2\x82\xAC,\xCE\xA9\r\n"));
}

TEST(ReportSortRulesTest, RecipientsSortNumbersFirstInNumericOrder)
{
    QStringList texts = {QStringLiteral("Ann"), QStringLiteral("447700900123"), QStringLiteral("10"),
                         QStringLiteral("bob"), QStringLiteral("9"), QStringLiteral("+44"), QString()};
    std::stable_sort(texts.begin(), texts.end(),
                     [](const QString &a, const QString &b) { return ReportSortRules::numbersFirst(a, b) < 0; });
    EXPECT_EQ(texts, (QStringList{QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("447700900123"), QString(),
                                  QStringLiteral("+44"), QStringLiteral("Ann"), QStringLiteral("bob")}));
}

TEST(ReportSortRulesTest, OtherColumnsSortNumbersAndDatesByValue)
{
    QStringList ids = {QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("100")};
    std::stable_sort(ids.begin(), ids.end(),
                     [](const QString &a, const QString &b) { return ReportSortRules::generic(a, b) < 0; });
    EXPECT_EQ(ids, (QStringList{QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("100")}));

    EXPECT_LT(
        ReportSortRules::generic(QStringLiteral("31/01/2024 10:00:00"), QStringLiteral("01/02/2024 09:00:00")), 0);
    EXPECT_LT(ReportSortRules::generic(QStringLiteral("apple"), QStringLiteral("Banana")), 0);
    EXPECT_EQ(ReportSortRules::generic(QStringLiteral("Failed"), QStringLiteral("failed")), 0);

    // a mixed column keeps one order: numbers, dates, then texts
    QStringList mixed = {QStringLiteral("1a"), QStringLiteral("01/02/2024 09:00:00"), QStringLiteral("10"),
                         QStringLiteral("2"), QString()};
    std::stable_sort(mixed.begin(), mixed.end(),
                     [](const QString &a, const QString &b) { return ReportSortRules::generic(a, b) < 0; });
    EXPECT_EQ(mixed, (QStringList{QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("01/02/2024 09:00:00"),
                                  QString(), QStringLiteral("1a")}));
}
