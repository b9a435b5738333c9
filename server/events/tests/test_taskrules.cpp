#include "server/events/FilterCondition.h"
#include "server/events/MultipleValuePick.h"
#include "server/events/PosStore.h"
#include "server/events/TaskRecipient.h"
#include "server/events/TaskText.h"
#include "server/events/TaskValidator.h"

#include <gtest/gtest.h>

namespace {

FilterCondition condition(const QString &seq, const QString &variable, const QString &op, const QString &value)
{
    FilterCondition c;
    c.SEQ = seq;
    c.KVS$EVENT_VARS_NAME = variable;
    c.OPERATOR = op;
    c.VALUE = value;
    return c;
}

TaskForm validForm()
{
    TaskForm form;
    form.EventCode = "1";
    form.txtTaskName = "Invoice alert";
    form.rtAlertText = "Dear <CUSTOMER_NAME>";
    form.recipients.append(TaskRecipient::eventData("CUSTOMER_MOBILE"));
    form.recurrence = RecurrenceForm::defaults(QDate(2024, 3, 5));
    return form;
}

} // namespace

TEST(TaskValidator, RulesInTheirOrder)
{
    const QStringList taken{"INVOICE ALERT", "O'BRIEN"};
    const QString nameTaken = "A Task already exists in this name, please select a different name.";
    const QStringList looked{"NEW ALERT"};
    struct Case {
        const char *name;
        std::function<void(TaskForm &)> change;
        QStringList warnings;
        QString focus;
        QStringList queried; // names the look-up was asked for
    };
    const Case cases[] = {
        {"valid", [](TaskForm &) {}, {}, "", looked},
        {"empty name and text", [](TaskForm &f) { f.txtTaskName = "  "; f.rtAlertText = ""; },
         {"Please enter the Task name."}, "txtTaskName", {}},
        {"blank text", [](TaskForm &f) { f.rtAlertText = " \r\n "; },
         {"Please enter some text for the message to be sent."}, "rtAlertText", {}},
        {"other case of a taken name", [](TaskForm &f) { f.txtTaskName = "o'brien"; }, {nameTaken}, "txtTaskName",
         {"O'BRIEN"}},
        {"case-only rename", [](TaskForm &f) { f.LoadedTaskName = "o'BRIEN"; f.txtTaskName = "O'Brien"; }, {}, "", {}},
        {"trailing-blank rename finds itself",
         [](TaskForm &f) { f.LoadedTaskName = "Invoice alert"; f.txtTaskName = "Invoice alert "; }, {nameTaken},
         "txtTaskName", {"INVOICE ALERT"}},
        {"IN row without values", [](TaskForm &f) { f.filters = {condition("1", "SITE_CODE", "IN", "")}; },
         {"The Filter Condition for row = 1 is incomplete. Please complete the condition or remove it."}, "", looked},
        {"NULL row without value", [](TaskForm &f) { f.filters = {condition("4", "SITE_CODE", "NULL", "")}; },
         {"The Filter Condition for row = 4 is incomplete. Please complete the condition or remove it."}, "", looked},
        {"empty operator is complete", [](TaskForm &f) { f.filters = {condition("1", "SITE_CODE", "", "5")}; },
         {}, "", looked},
        {"IN row with a value", [](TaskForm &f) {
             f.filters = {condition("2", "SITE_CODE", "IN", "")};
             f.multipleValues.append({-1, 2, "SITE_CODE", "101"});
         }, {}, "", looked},
        {"first of two incomplete rows", [](TaskForm &f) {
             f.filters = {condition("1", "A", "=", "1"), condition("2", "", "=", "1"), condition("3", "B", "=", "")};
         }, {"The Filter Condition for row = 2 is incomplete. Please complete the condition or remove it."}, "", looked},
        {"no recipients", [](TaskForm &f) { f.recipients.clear(); },
         {"Please select some Recipients for the message."}, "lvwPeople", looked},
        {"hourly 0", [](TaskForm &f) { f.recurrence.hourlyInterval = "0"; },
         {"Hourly interval must be between 1 and 23.", "Please check the Schedule for the task."},
         "optRecurrencePattern0", looked},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TaskForm form = validForm();
        form.txtTaskName = "New alert";
        c.change(form);
        QStringList asked;
        const auto result = TaskValidator::Data_Is_Valid(form, [&](const QString &name) {
            asked << name;
            return taken.contains(name);
        });
        EXPECT_EQ(result.status, c.warnings.isEmpty() ? 1 : 0);
        EXPECT_EQ(result.warnings, c.warnings);
        EXPECT_EQ(result.focus, c.focus);
        EXPECT_EQ(asked, c.queried);
        if (result.status == 1) {
            EXPECT_TRUE(result.ScheduleText.startsWith("START=05/03/2024;FREQ=HOURLY;INTERVAL=1;"));
        }
    }
}

TEST(TaskValidator, CaseOnlyRenameIsNotLookedUp)
{
    TaskForm form = validForm();
    form.LoadedTaskName = "invoice ALERT";
    bool asked = false;
    const auto result = TaskValidator::Data_Is_Valid(form, [&](const QString &) { return asked = true; });
    EXPECT_FALSE(asked);
    EXPECT_EQ(result.status, 1);
}

TEST(TaskValidator, SeqThatIsNoNumberFailsTheCheck)
{
    TaskForm form = validForm();
    form.filters = {condition("x", "SITE_CODE", "IN", "")};
    const auto result = TaskValidator::Data_Is_Valid(form, [](const QString &) { return false; });
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.failed);
    EXPECT_TRUE(result.warnings.isEmpty());
}

TEST(FilterCondition, OperatorsAndNumbering)
{
    EXPECT_TRUE(FilterCondition::IsMultiSelectOperator("IN"));
    for (const char *op : {"in", " IN", "IN ", ""})
        EXPECT_FALSE(FilterCondition::IsMultiSelectOperator(op)) << op;
    const QStringList ops = FilterCondition::operators();
    ASSERT_EQ(ops.size(), 14);
    EXPECT_EQ(ops.at(3), "");
    EXPECT_EQ(ops.last(), "IN");

    QList<FilterCondition> rows;
    rows << FilterCondition::added(rows);
    EXPECT_EQ(rows.last().SEQ, "1");
    EXPECT_EQ(rows.last().JOIN_CONDITION, "");
    rows << FilterCondition::added(rows) << FilterCondition::added(rows);
    EXPECT_EQ(rows.at(1).SEQ, "2");
    EXPECT_EQ(rows.at(1).JOIN_CONDITION, "AND");
    rows.removeAt(1);
    rows << FilterCondition::added(rows);
    EXPECT_EQ(rows.last().SEQ, "4"); // not "3" twice
    EXPECT_EQ(FilterCondition::valueSummary(3), "(Multiple Values, 3 selections)");
    EXPECT_EQ(FilterCondition::valueSummary(0), "");
}

TEST(MultipleValueRows, DeleteAndExistsBySeq)
{
    MultipleValueRows rows;
    EXPECT_FALSE(rows.MultipleValueExists(1));
    rows.DeleteMultipleValues(1);
    rows.replaceAll({{7, 1, "A", "x"}, {8, 2, "B", "y"}, {7, 1, "A", "z"}});
    rows.DeleteMultipleValues(1);
    EXPECT_FALSE(rows.MultipleValueExists(1));
    EXPECT_TRUE(rows.MultipleValueExists(2));
    EXPECT_EQ(rows.rows().size(), 1);
}

TEST(MultipleValuePick, StoredValuesTickExactRowsIgnoringCase)
{
    const QStringList lookup{"123", "12", "ABC", "abc"};
    struct Case {
        const char *name;
        QList<MultipleValueRows::Row> stored;
        QList<bool> ticks;
    };
    const Case cases[] = {
        {"exact, not prefix", {{1, 1, "V", "12"}}, {false, true, false, false}},
        {"case", {{1, 1, "V", "abc"}}, {false, false, true, false}},
        {"two values one row", {{1, 1, "V", "ABC"}, {1, 1, "V", "Abc"}}, {false, false, true, false}},
        {"none", {}, {false, false, false, false}},
        {"gone", {{1, 1, "V", "999"}}, {false, false, false, false}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MultipleValuePick::ticks(lookup, c.stored), c.ticks) << c.name;

    MultipleValueRows rows;
    rows.replaceAll({{5, 1, "V", "12"}, {5, 1, "V", "999"}, {6, 2, "W", "keep"}});
    MultipleValuePick::apply(rows, "", 1, "V", lookup, {true, false, true, false});
    const QList<MultipleValueRows::Row> expected{{6, 2, "W", "keep"}, {-1, 1, "V", "123"}, {-1, 1, "V", "ABC"}};
    EXPECT_EQ(rows.rows(), expected);
    MultipleValuePick::apply(rows, "44", 2, "W", {}, {});
    EXPECT_EQ(rows.rows().size(), 2); // a failed lookup: OK empties the condition
}

TEST(TaskRecipient, KindsKeysAndDescriptions)
{
    struct Case {
        const char *type, *code, *group, *description, *key;
    };
    const Case cases[] = {
        {"S", "7", "", "Shared Contact", "SC7"},
        {"S", " ", "3", "Shared Contact Group", "SG3"},
        {"R", "CUST01", "", "Customer", "RCCUST01"},
        {"R", "JOB", "", "Job Worker", "RCJOB"},
        {"R", "JOB1", "", "", "RCJOB1"},
        {"R", "XXXX", "", "", "RCXXXX"},
        {"V", "<MOB>", "", "Event Data", "EV<MOB>"},
        {"Q", "1", "", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TaskRecipient::GetContactType(c.type, c.code, c.group), c.description) << c.code;
        EXPECT_EQ(TaskRecipient::GetUniqueKey(c.type, c.code, c.group), c.key) << c.code;
    }
    EXPECT_EQ(TaskRecipient::stored("Staff", "S", "", "3").icon, TaskRecipient::GroupIcon);
    EXPECT_EQ(TaskRecipient::stored("Acme", "R", "CUST01", "").icon, TaskRecipient::ContactIcon);
}

TEST(TaskRecipient, AddressBookEntriesAddedOncePerKey)
{
    QList<TaskRecipient> list{TaskRecipient::stored("Ann", "S", "7", "")};
    TaskRecipient::addEntries(list, {"SC|7|Ann|123", "SG|3|Staff|", "RC|CUST01|Acme|9", "ZZ|1|x|", "SG|3|Staff|"});
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(1), (TaskRecipient{"    Staff", "Shared Contact Group", "S", "", "3", "SG3", 3}));
    EXPECT_EQ(list.at(2), (TaskRecipient{"    Acme", "Customer", "R", "CUST01", "", "RCCUST01", 1}));
    TaskRecipient::addUnique(list, TaskRecipient::eventData("MOB"));
    TaskRecipient::addUnique(list, TaskRecipient::eventData("MOB"));
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list.last(), (TaskRecipient{"    <MOB>", "Event Data", "V", "<MOB>", "", "EV<MOB>", 1}));
}

TEST(PosStore, SelectRemoveAndMarkAll)
{
    QList<PosStore> all{{"CD101", "Central", "C", "101", true}, {"CD102", "Harbour", "H", "102", false},
                        {"CD9", "Central", "X", "9", true}};
    QList<PosStore> allocated;
    PosStore::select(all, allocated);
    ASSERT_EQ(allocated.size(), 1); // same name copied once
    EXPECT_EQ(allocated.first(), (PosStore{"KEY2CD101", "Central", "C", "101", false}));
    EXPECT_TRUE(std::none_of(all.cbegin(), all.cend(), [](const PosStore &s) { return s.checked; }));

    EXPECT_TRUE(PosStore::markAll(all, true));
    PosStore::select(all, allocated);
    ASSERT_EQ(allocated.size(), 2);
    EXPECT_EQ(allocated.last().key, "KEY3CD102");
    PosStore::remove(allocated); // copies arrive unticked
    EXPECT_EQ(allocated.size(), 2);
    allocated.first().checked = true;
    PosStore::remove(allocated);
    ASSERT_EQ(allocated.size(), 1);
    EXPECT_EQ(allocated.first().code, "102");

    QList<PosStore> none;
    EXPECT_FALSE(PosStore::markAll(none, true));
    // Loaded in code order 9, 10; compared in text order: rewritten with the same rows.
    EXPECT_EQ(PosStore::sortedCodes({{"", "", "", "9", false}, {"", "", "", "10", false}}), "10,9,");
}

TEST(TaskText, TokensBecomeSqlServerExpressions)
{
    EXPECT_EQ(TaskText::ConvertTokensToSql("Dear <NAME>, due <AMT>"),
              "'Dear ' + ISNULL(CONVERT(VARCHAR(MAX),NAME),'') + ' , due ' + ISNULL(CONVERT(VARCHAR(MAX),AMT),'') + ' '");
    EXPECT_EQ(TaskText::ConvertTokensToSql("<x y> it's"), "'<x y> it''s'");
    EXPECT_EQ(TaskText::ConvertTokensToSql("<A><A>"),
              "'' + ISNULL(CONVERT(VARCHAR(MAX),A),'') + ' ' + ISNULL(CONVERT(VARCHAR(MAX),A),'') + ' '");
    EXPECT_EQ(TaskText::posExpression("Dear <NAME>,\r\ndue <AMT>", "12,<MOB>"),
              "'Dear ' + ISNULL(CONVERT(VARCHAR(MAX),NAME),'') + ' ,due ' + ISNULL(CONVERT(VARCHAR(MAX),AMT),'') + "
              "' ' as SMSTEXT, '12,' + ISNULL(CONVERT(VARCHAR(MAX),MOB),'') + ' ' as Recipients");
    EXPECT_EQ(TaskText::toStored("a\nb"), "a\r\nb");
    EXPECT_EQ(TaskText::toShown("a\r\nb"), "a\nb");
}
