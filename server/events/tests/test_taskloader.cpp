#include "ErpFixture.h"

#include "server/console/clsData.h"
#include "server/events/TaskLoader.h"
#include "server/events/TaskStore.h"

namespace {
const QDate Today(2026, 12, 29);
}

class TaskLoaderTest : public ErpFixture
{
protected:
    TaskData load(const QString &event, const QString &task)
    {
        clsData data(connection(), "MYSQL");
        return TaskLoader(data, connection(), "MYSQL").load(event, task, Today);
    }
    qint32 store(const TaskForm &form, const QString &schedule)
    {
        const auto saved = TaskStore(connection(), "MYSQL").save(form, schedule);
        EXPECT_TRUE(saved.ok) << saved.error.description.toStdString();
        return saved.CODE;
    }
};

TEST_F(TaskLoaderTest, NewTaskOfAnOccurrenceEventOutsidePos)
{
    const TaskData data = load("4", "");
    ASSERT_FALSE(data.failed) << data.error.description.toStdString();
    EXPECT_EQ(data.reached, TaskData::Done);
    EXPECT_EQ(data.txtEventName, "Stock Below Minimum");
    EXPECT_EQ(data.txtEventDescription, "An item fell below its minimum stock");
    EXPECT_EQ(data.txtEventScheduleType, "Occurrence");
    EXPECT_FALSE(data.showRecurrenceTab);
    EXPECT_FALSE(data.IsPOSTask);
    EXPECT_TRUE(data.allStores.isEmpty());
    EXPECT_FALSE(data.hasTask);
    EXPECT_TRUE(data.filters.isEmpty() && data.multipleValues.rows().isEmpty() && data.recipients.isEmpty());
    EXPECT_EQ(data.LoadedTaskName, "");
    EXPECT_EQ(data.AllocatedStoreCodes, "");
    const RecurrenceForm defaults = RecurrenceForm::defaults(Today);
    EXPECT_EQ(data.recurrence.pattern, RecurrenceForm::Hourly);
    EXPECT_EQ(data.recurrence.startDate, Today);
    EXPECT_EQ(data.recurrence.endBy, defaults.endBy);
    EXPECT_EQ(data.recurrence.range, RecurrenceForm::NoEndDate);
    EXPECT_EQ(data.recurrence.dailyTime, QTime(21, 0, 0));
    EXPECT_EQ(data.lookupSql("MODULE_CODE"), "SELECT CODE, MODNAME FROM admmodule");
    EXPECT_EQ(data.lookupSql("ITEM_NAME"), "");
}

TEST_F(TaskLoaderTest, SavedPosTaskReadsBackAsSaved)
{
    TaskForm form;
    form.EventCode = "2";
    form.EventScheduleType = "R";
    form.IsPOSTask = true;
    form.txtTaskName = "Daily sales";
    form.rtAlertText = "Sales <TOTAL_SALES>\r\nat <SITE_NAME>";
    form.chkTaskActive = true;
    form.filters = {ErpFixture::condition("1", "", "SITE_NAME", "IN", "(Multiple Values, 2 selections)"),
                    ErpFixture::condition("2", "OR", "TOTAL_SALES", ">", "10")};
    form.multipleValues.replaceAll({{-1, 1, "SITE_NAME", "Central"}, {-1, 1, "SITE_NAME", "Harbour"}});
    form.recipients = {TaskRecipient::stored("Staff", "S", "", "3"), TaskRecipient::eventData("SITE_NAME")};
    form.allocatedStores = {{"CD102", "Harbour Road Store", "HARBOUR", "102", false}};
    const QString schedule =
        "START=05/03/2024;FREQ=WEEKLY;INTERVAL=1;BYDAY=MON,WED;BYHOUR=21;BYMINUTE=0;BYSECOND=0;ENDTYPE=2;ENDVALUE=10;";
    const qint32 code = store(form, schedule);

    const TaskData data = load("2", QString::number(code));
    ASSERT_FALSE(data.failed) << data.error.description.toStdString();
    EXPECT_EQ(data.txtTaskName, "Daily sales");
    EXPECT_EQ(data.LoadedTaskName, "Daily sales");
    EXPECT_TRUE(data.chkTaskActive);
    EXPECT_EQ(data.rtAlertText, form.rtAlertText);
    ASSERT_EQ(data.filters.size(), 2);
    EXPECT_EQ(data.filters.at(0).JOIN_CONDITION, ""); // stored "AND", shown empty
    EXPECT_EQ(data.filters.at(0).VALUE, "(Multiple Values, 2 selections)");
    EXPECT_EQ(data.filters.at(1).JOIN_CONDITION, "OR");
    EXPECT_EQ(data.filters.at(1).MULTISELECT, "N");
    const qint32 filterCode = data.filters.at(0).CODE.toInt();
    EXPECT_EQ(data.multipleValues.rows(),
              (QList<MultipleValueRows::Row>{{filterCode, 1, "SITE_NAME", "Central"}, {filterCode, 1, "SITE_NAME", "Harbour"}}));
    ASSERT_EQ(data.recipients.size(), 2);
    EXPECT_EQ(data.recipients.at(0), (TaskRecipient{"    Staff", "Shared Contact Group", "S", "", "3", "SG3", 3}));
    EXPECT_EQ(data.recipients.at(1),
              (TaskRecipient{"    <SITE_NAME>", "Event Data", "V", "<SITE_NAME>", "", "EV<SITE_NAME>", 2}));
    EXPECT_FALSE(data.scheduleWarning);
    EXPECT_EQ(data.ScheduleText, schedule);
    EXPECT_EQ(data.recurrence.pattern, RecurrenceForm::Weekly);
    EXPECT_TRUE(data.recurrence.days[RecurrenceForm::Monday] && data.recurrence.days[RecurrenceForm::Wednesday]);
    EXPECT_EQ(data.recurrence.range, RecurrenceForm::EndAfter);
    EXPECT_TRUE(data.showRecurrenceTab);
    EXPECT_TRUE(data.IsPOSTask);
    ASSERT_EQ(data.allStores.size(), 2); // the extinct store is not offered
    EXPECT_EQ(data.allStores.at(0), (PosStore{"CD101", "Central Store", "CENTRAL", "101", false}));
    EXPECT_EQ(data.allocatedStores, (QList<PosStore>{{"CD102", "Harbour Road Store", "HARBOUR", "102", false}}));
    EXPECT_EQ(data.AllocatedStoreCodes, "102,");
}

TEST_F(TaskLoaderTest, OccurrenceTaskScheduleIsParsedIntoTheHiddenControls)
{
    TaskForm form;
    form.EventCode = "4";
    form.txtTaskName = "Low stock";
    form.rtAlertText = "x";
    const qint32 code = store(form, "START=01/04/2024;FREQ=DAILY;INTERVAL=1;BYDAY=;BYHOUR=9;BYMINUTE=30;BYSECOND=0;"
                                    "ENDTYPE=3;ENDVALUE=31/12/2024;");
    const TaskData data = load("4", QString::number(code));
    ASSERT_FALSE(data.failed);
    EXPECT_FALSE(data.showRecurrenceTab);
    EXPECT_EQ(data.recurrence.pattern, RecurrenceForm::Daily);
    EXPECT_EQ(data.recurrence.dailyTime, QTime(9, 30, 0));
    EXPECT_EQ(data.recurrence.endBy, QDate(2024, 12, 31));
}

TEST_F(TaskLoaderTest, UnshowableScheduleWarnsAndLoadingGoesOn)
{
    db().exec("INSERT INTO KVS$TASKS (CODE, KVS$EVENTS_CODE, NAME, TEXT, SCHEDULE, STATE) VALUES "
              "(40, 2, NULL, NULL, 'START=31/02/2024;FREQ=DAILY;ENDTYPE=1;', 'A')");
    db().exec("INSERT INTO KVS$POSTASKS_ALLOC VALUES (40, 101)");
    const TaskData data = load("2", "40");
    ASSERT_FALSE(data.failed) << data.error.description.toStdString();
    EXPECT_TRUE(data.scheduleWarning);
    EXPECT_EQ(data.recurrence.pattern, RecurrenceForm::Hourly);
    EXPECT_EQ(data.txtTaskName, "");
    EXPECT_EQ(data.AllocatedStoreCodes, "101,");
}

TEST_F(TaskLoaderTest, NullEventFieldsReadAsEmpty)
{
    db().exec("INSERT INTO KVS$EVENTS (CODE, NAME, DESCRIPTION, SCHEDULE_TYPE, ERS_MODULE_CODE) VALUES "
              "(9, NULL, NULL, NULL, 3)");
    const TaskData data = load("9", "");
    ASSERT_FALSE(data.failed) << data.error.description.toStdString();
    EXPECT_EQ(data.txtEventName, "");
    EXPECT_EQ(data.txtEventScheduleType, "Recurrence");
    EXPECT_EQ(data.EventScheduleType, "");
}

TEST_F(TaskLoaderTest, FailuresEndTheLoadWhereTheyOccur)
{
    const TaskData injected = load("1 OR 1=1", "");
    EXPECT_TRUE(injected.failed);
    EXPECT_EQ(injected.reached, TaskData::Queries);

    const TaskData missing = load("77", "");
    EXPECT_TRUE(missing.failed);
    EXPECT_EQ(missing.reached, TaskData::EventFields);

    db().exec("DROP VIEW V_KVS$TASK_RECIPIENTS");
    const TaskData dropped = load("4", "");
    EXPECT_TRUE(dropped.failed);
    EXPECT_EQ(dropped.reached, TaskData::Queries);
    EXPECT_EQ(dropped.txtEventName, "");
}
