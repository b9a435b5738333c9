#include "common/ErrorRecord.h"
#include "server/console/ListFormatters.h"
#include "server/console/ListLayout.h"
#include "server/console/SortToggle.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

const QVariant Null = QVariant(QMetaType(QMetaType::Int));
const QVariant NullText = QVariant(QMetaType(QMetaType::QString));

} // namespace

TEST(ListFormatters, ColumnTexts)
{
    const struct {
        QString actual;
        const char *expected;
    } cases[] = {
        // Credits: no limit (-1) empties both columns; a limit of 0 is shown.
        {ListFormatters::credits(-1, -1), ""},
        {ListFormatters::credits(-1, 25), ""},
        {ListFormatters::credits(0, 0), "0"},
        {ListFormatters::credits(0, 7), "7"},
        {ListFormatters::credits(Null, 7), "7"},
        {ListFormatters::credits(100, Null), ""},
        {ListFormatters::yesNo(1), "Yes"},
        {ListFormatters::yesNo(0), "No"},
        {ListFormatters::yesNo(Null), "No"},
        {ListFormatters::enabledState(1), "Disabled"},
        {ListFormatters::enabledState(0), "Enabled"},
        {ListFormatters::enabledState(Null), "Enabled"},
        // Connection types and start modes compare exactly.
        {ListFormatters::accountType(QStringLiteral("P")), "GSM"},
        {ListFormatters::accountType(QStringLiteral("S")), "SMPP"},
        {ListFormatters::accountType(QStringLiteral("H")), "HTTP"},
        {ListFormatters::accountType(QStringLiteral("s")), ""},
        {ListFormatters::accountType(QStringLiteral("X")), ""},
        {ListFormatters::accountType(NullText), ""},
        {ListFormatters::startup(QStringLiteral("A")), "Automatic"},
        {ListFormatters::startup(QStringLiteral("a")), "Manual"},
        {ListFormatters::startup(QStringLiteral("A ")), "Manual"},
        {ListFormatters::startup(NullText), "Manual"},
        // States compare values: a stored "1" is 1.
        {ListFormatters::runState(0), "Stopped"},
        {ListFormatters::runState(1), "Running"},
        {ListFormatters::runState(QStringLiteral("1")), "Running"},
        {ListFormatters::runState(2), "Error"},
        {ListFormatters::runState(5), ""},
        {ListFormatters::runState(Null), ""},
        {ListFormatters::times(3), "3  times"},
        {ListFormatters::times(Null), ""},
        {ListFormatters::seconds(30), "30  seconds"},
        {ListFormatters::seconds(Null), ""},
        {ListFormatters::count(0), "0"},
        {ListFormatters::count(12), "12"},
        {ListFormatters::jobType(1), "DB Fetch"},
        {ListFormatters::jobType(2), "Text Fetch"},
        {ListFormatters::jobType(3), ""},
        {ListFormatters::jobType(Null), ""},
        // The rules' hidden sort field: eight digits, longer ones unchanged.
        {ListFormatters::prioritySortField(2), "00000002"},
        {ListFormatters::prioritySortField(10), "00000010"},
        {ListFormatters::prioritySortField(123456789), "123456789"},
        {ListFormatters::prioritySortField(Null), ""},
        {ListFormatters::processorStatus(-1), "Error"},
        {ListFormatters::processorStatus(0), "Stopped"},
        {ListFormatters::processorStatus(1), "Running"},
        {ListFormatters::processorStatus(7), "Running"},
        {ListFormatters::scheduleType(QStringLiteral("O")), "Occurrence"},
        {ListFormatters::scheduleType(QStringLiteral("R")), "Recurrence"},
        {ListFormatters::scheduleType(QStringLiteral("o")), "Recurrence"},
        {ListFormatters::scheduleType(NullText), "Recurrence"},
        // Any value: Null empty, a date and time in the log form.
        {ListFormatters::text(NullText), ""},
        {ListFormatters::text(QVariant()), ""},
        {ListFormatters::text(QString()), ""},
        {ListFormatters::text(42), "42"},
        {ListFormatters::text(QDateTime(QDate(2026, 3, 4), QTime(0, 0))), "2026-03-04 00:00:00"},
        {ListFormatters::text(QDateTime(QDate(2026, 12, 31), QTime(17, 5, 9))), "2026-12-31 17:05:09"},
    };
    int row = 0;
    for (const auto &c : cases)
        EXPECT_EQ(c.actual, QString::fromLatin1(c.expected)) << "case " << row++;
}

TEST(ListLayout, ColumnsAndFillerPerNode)
{
    using F = ListLayout::Filler;
    const struct {
        const char *type;
        const char *id;
        F filler;
        QStringList captions;
    } cases[] = {
        {"AC", "", F::Accounts,
         {"Account Name", "Type", "Status", "Startup", "Sent", "Received", "Failed", "Try", "Polling"}},
        {"AC", "7", F::Accounts,
         {"Account Name", "Type", "Status", "Startup", "Sent", "Received", "Failed", "Try", "Polling"}},
        {"RE", "  ", F::Events, {"Event Name", "Schedule type", "Short name", "Module", "Description"}},
        {"RE", "3", F::EventTasks, {"Task Name", "State", "DB Job Code", "Last Executed On"}},
        {"RM", "2", F::EventsModuleWise, {"Event Name", "Schedule type", "Short name", "Module", "Description"}},
        {"RM", " ", F::None, {}},
        {"RT", "5", F::EventTasks, {"Task Name", "State", "DB Job Code", "Last Executed On"}},
        {"US", "", F::Users,
         {"User name", "Full name", "Credits Available", "Credits Used", "Sent", "Failed", "Administrator",
          "Login Status"}},
        {"SV", "", F::Services, {"Agent Service Name", "ProgId", "Install Path", "Status"}},
        {"RU", "", F::Rules, {"Rule Name", "Priority", "Active", "Priority<SortField>"}},
        {"JB", "", F::Jobs, {"Name", "Status", "Sender Account", "Type"}},
        {"RC", "", F::ContactCategories, {"Category", "Description", "Prefix"}},
        {"MP", "", F::MessageProcessor, {"Name", "Status"}},
        {"CN", "", F::None, {}},
        {"TM", "4", F::None, {}},
        {"ac", "", F::None, {}},
        {"XX", "", F::None, {}},
    };
    for (const auto &c : cases) {
        const ListLayout layout = ListLayout::forNode(QString::fromLatin1(c.type), QString::fromLatin1(c.id));
        QStringList captions;
        for (const ListColumn &column : layout.columns)
            captions << column.caption;
        EXPECT_EQ(captions, c.captions) << c.type << " '" << c.id << "'";
        EXPECT_EQ(layout.filler, c.filler) << c.type << " '" << c.id << "'";
    }

    // Fractions and the one header tag.
    const ListLayout rules = ListLayout::forNode(QStringLiteral("RU"), QString());
    EXPECT_EQ(rules.columns.at(1).tag, QStringLiteral("4"));
    EXPECT_EQ(rules.columns.at(3).fraction, 0.0);
    const ListLayout users = ListLayout::forNode(QStringLiteral("US"), QString());
    EXPECT_EQ(users.columns.at(4).fraction, 0.075);
    EXPECT_EQ(ListLayout::forNode(QStringLiteral("AC"), QString()).columns.at(0).fraction, 0.24);
    for (const char *type : {"AC", "US", "SV", "JB", "RC", "RE", "MP"}) {
        for (const ListColumn &column : ListLayout::forNode(QString::fromLatin1(type), QString()).columns)
            EXPECT_TRUE(column.tag.isEmpty()) << type;
    }

    for (const char *type : {"AC", "RE", "RM", "RT", "US", "SV", "RU", "JB", "RC", "MP"})
        EXPECT_TRUE(ListLayout::isListType(QString::fromLatin1(type))) << type;
    for (const char *type : {"CN", "FO", "GR", "TM", "", "ac", "XX"})
        EXPECT_FALSE(ListLayout::isListType(QString::fromLatin1(type))) << type;
}

TEST(SortToggle, ColumnFromTagAndOrderReversed)
{
    const struct {
        int clicked;
        const char *tag;
        Qt::SortOrder current;
        int column;
        Qt::SortOrder order;
        int image;
    } cases[] = {
        {0, "", Qt::AscendingOrder, 0, Qt::DescendingOrder, 2},  // first click after a load
        {0, "", Qt::DescendingOrder, 0, Qt::AscendingOrder, 1},  // second click
        {2, "  ", Qt::AscendingOrder, 2, Qt::DescendingOrder, 2}, // blank tag: own position
        {1, "4", Qt::AscendingOrder, 3, Qt::DescendingOrder, 2},  // "Priority" sorts the hidden field
        {1, " 4 ", Qt::DescendingOrder, 3, Qt::AscendingOrder, 1},
    };
    for (const auto &c : cases) {
        const SortToggle t = SortToggle::after(c.clicked, QString::fromLatin1(c.tag), c.current);
        EXPECT_EQ(t.column, c.column) << c.clicked << c.tag;
        EXPECT_EQ(t.order, c.order) << c.clicked << c.tag;
        EXPECT_EQ(t.headerImage, c.image) << c.clicked << c.tag;
    }
    EXPECT_THROW(SortToggle::after(1, QStringLiteral("x"), Qt::AscendingOrder), ErrorException);
}
