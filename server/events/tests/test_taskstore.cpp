#include "ErpFixture.h"

#include "server/events/RecurrenceSchedule.h"
#include "server/events/TaskStore.h"

#include <QSqlRecord>

namespace {

const QString Schedule = "START=05/03/2024;FREQ=HOURLY;INTERVAL=6;BYDAY=;BYHOUR=0;BYMINUTE=0;BYSECOND=0;ENDTYPE=1;ENDVALUE=;";

TaskForm task(const QString &event, const QString &scheduleType, bool pos)
{
    TaskForm form;
    form.EventCode = event;
    form.EventScheduleType = scheduleType;
    form.IsPOSTask = pos;
    form.txtTaskName = "O'Brien ";
    form.rtAlertText = "Dear <NAME>,\r\ndue <AMT>";
    form.recipients << TaskRecipient::eventData("MOB");
    return form;
}

} // namespace

class TaskStoreTest : public ErpFixture
{
protected:
    TaskStore::Saved save(const TaskForm &form) { return TaskStore(connection(), "MYSQL").save(form, Schedule); }
};

TEST_F(TaskStoreTest, NewOccurrenceTaskWithoutConditions)
{
    TaskForm form = task("4", "O", false);
    form.chkTaskActive = true;
    const auto saved = save(form);
    ASSERT_TRUE(saved.ok) << saved.error.description.toStdString();
    EXPECT_EQ(saved.SavedNodeKey, "RT" + QString::number(saved.CODE));
    EXPECT_EQ(rows("SELECT KVS$EVENTS_CODE, NAME, TEXT, FILTER_EXISTS, SCHEDULE, STATE, LASTMODIFIEDON IS NOT NULL "
                   "FROM KVS$TASKS"),
              QStringList{"4|O'Brien |Dear <NAME>,\r\ndue <AMT>|N|" + Schedule + "|I|1"});
    EXPECT_TRUE(rows("SELECT * FROM KVS$TASK_FILTER").isEmpty());
    EXPECT_EQ(rows("SELECT KVS$TASKS_CODE, SMS_ABGROUPS_ID, CONTACT_CODE, CONTACT_TYPE, CONTACT_NAME FROM "
                   "KVS$TASK_RECIPIENTS"),
              QStringList{QString::number(saved.CODE) + "|NULL|<MOB>|V|<MOB>"});
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_TRUE(rows("SELECT * FROM KVS$POSTASKS").isEmpty());
}

TEST_F(TaskStoreTest, EditReplacesTheDetailsAndHandsRecurrenceOver)
{
    TaskForm form = task("3", "R", false);
    form.filters << condition("1", "", "DUE_AMOUNT", ">", "100");
    const auto first = save(form);
    ASSERT_TRUE(first.ok) << first.error.description.toStdString();
    const QStringList oldFilterCodes = rows("SELECT CODE FROM KVS$TASK_FILTER");

    form.TaskCode = QString::number(first.CODE);
    form.LoadedTaskName = form.txtTaskName;
    form.filters = {condition("1", "OR", "CUSTOMER_MOBILE", "IN", "(Multiple Values, 3 selections)"),
                    condition("2", "OR", "DUE_AMOUNT", "=", "5")};
    form.multipleValues.replaceAll({{-1, 1, "CUSTOMER_MOBILE", "A'1"},
                                    {-1, 1, "CUSTOMER_MOBILE", "B"},
                                    {-1, 2, "DUE_AMOUNT", "not stored: not an IN row"},
                                    {-1, 1, "CUSTOMER_MOBILE", "C"}});
    form.recipients = {TaskRecipient::stored("Staff", "S", "", "3"),
                       TaskRecipient::stored("Asha Verma", "R", "CUST000101", ""), TaskRecipient::eventData("MOB")};
    const auto second = save(form);
    ASSERT_TRUE(second.ok) << second.error.description.toStdString();
    EXPECT_EQ(second.CODE, first.CODE);

    const QStringList filters = rows("SELECT CODE, SEQ, JOIN_CONDITION, KVS$EVENT_VARS_NAME, OPERATOR, MULTISELECT, "
                                     "VALUE FROM KVS$TASK_FILTER ORDER BY SEQ");
    ASSERT_EQ(filters.size(), 2);
    const QString inCode = filters.at(0).section('|', 0, 0);
    EXPECT_FALSE(oldFilterCodes.contains(inCode));
    EXPECT_EQ(filters.at(0).section('|', 1), "1|AND|CUSTOMER_MOBILE|IN|Y|(Multiple Values, 3 selections)");
    EXPECT_EQ(filters.at(1).section('|', 1), "2|OR|DUE_AMOUNT|=|N|5");
    EXPECT_EQ(rows("SELECT KVS$TASK_FILTER_CODE, VALUE FROM KVS$TASK_FILTER_MULTIPLE"),
              (QStringList{inCode + "|A'1", inCode + "|B", inCode + "|C"}));
    const QString code = QString::number(first.CODE);
    EXPECT_EQ(rows("SELECT KVS$TASKS_CODE, SMS_ABGROUPS_ID, CONTACT_CODE, CONTACT_TYPE, CONTACT_NAME FROM "
                   "V_KVS$TASK_RECIPIENTS"),
              (QStringList{code + "|3|NULL|S|Staff", code + "|NULL|CUST000101|R|Asha Verma",
                           code + "|NULL|<MOB>|V|<MOB>"}));
    EXPECT_EQ(calls(), (QStringList{"PROCESS_RECCURENCE_TASKS:" + code + ",0",
                                    "PROCESS_RECCURENCE_TASKS:" + code + ",0"}));
}

TEST_F(TaskStoreTest, PosTaskRegistersAndRewritesTheStoresOnlyWhenChanged)
{
    TaskForm form = task("1", "O", true);
    form.recipients = {TaskRecipient::eventData("MOB")};
    form.allocatedStores = {{"CD101", "Central Store", "CENTRAL", "101", false},
                            {"KEY3CD102", "Harbour Road Store", "HARBOUR", "102", false}};
    const auto saved = save(form);
    ASSERT_TRUE(saved.ok) << saved.error.description.toStdString();
    const QString code = QString::number(saved.CODE);
    EXPECT_EQ(rows("SELECT KVS$TASKS_CODE, KVS$EVENTS_CODE, NAME, TEXT, FILTER_EXISTS, STATE, EXPRESSION FROM "
                   "KVS$POSTASKS"),
              QStringList{code + "|1|O'Brien |Dear <NAME>,due <AMT>|N|A|"
                          "'Dear ' + ISNULL(CONVERT(VARCHAR(MAX),NAME),'') + ' ,due ' + "
                          "ISNULL(CONVERT(VARCHAR(MAX),AMT),'') + ' ' as SMSTEXT, '' + "
                          "ISNULL(CONVERT(VARCHAR(MAX),MOB),'') + ' ' as Recipients"});
    EXPECT_EQ(rows("SELECT KVS$TASKS_CODE, ADMSITE_CODE FROM KVS$POSTASKS_ALLOC ORDER BY ADMSITE_CODE"),
              (QStringList{code + "|101", code + "|102"}));

    // Unchanged stores are left alone: rows removed behind the editor's back stay removed.
    db().exec("DELETE FROM KVS$POSTASKS_ALLOC WHERE ADMSITE_CODE = 101");
    form.TaskCode = code;
    form.AllocatedStoreCodes = "101,102,";
    ASSERT_TRUE(save(form).ok);
    EXPECT_EQ(rows("SELECT ADMSITE_CODE FROM KVS$POSTASKS_ALLOC"), QStringList{"102"});

    form.allocatedStores.removeFirst();
    ASSERT_TRUE(save(form).ok);
    EXPECT_EQ(rows("SELECT ADMSITE_CODE FROM KVS$POSTASKS_ALLOC"), QStringList{"102"});
    form.AllocatedStoreCodes = "102,";
    form.allocatedStores << PosStore{"CD9", "Nine", "N", "9", false};
    db().exec("INSERT INTO KVS$POSTASKS_ALLOC VALUES (?, 55)", {saved.CODE});
    ASSERT_TRUE(save(form).ok);
    EXPECT_EQ(rows("SELECT ADMSITE_CODE FROM KVS$POSTASKS_ALLOC ORDER BY ADMSITE_CODE"), (QStringList{"9", "102"}));
}

TEST_F(TaskStoreTest, FailedSaveLeavesTheStoredTaskAsItWas)
{
    TaskForm form = task("2", "R", true);
    form.filters << condition("1", "", "TOTAL_SALES", "IN", "(Multiple Values, 1 selections)");
    form.multipleValues.replaceAll({{-1, 1, "TOTAL_SALES", "7"}});
    form.allocatedStores = {{"CD101", "Central Store", "CENTRAL", "101", false}};
    const auto first = save(form);
    ASSERT_TRUE(first.ok) << first.error.description.toStdString();
    const QStringList tables{"KVS$TASKS", "KVS$TASK_FILTER", "KVS$TASK_FILTER_MULTIPLE", "KVS$TASK_RECIPIENTS",
                             "KVS$POSTASKS", "KVS$POSTASKS_ALLOC"};
    QList<QStringList> before;
    for (const QString &table : tables)
        before << rows("SELECT * FROM " + table);
    const int callsBefore = int(calls().size());

    db().exec("CREATE OR REPLACE PROCEDURE p_kvs$postasks_ins(IN a INT, IN b INT, IN c VARCHAR(100), IN d TEXT, "
              "IN e CHAR(1), IN f CHAR(1), IN g MEDIUMTEXT) SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'");
    form.TaskCode = QString::number(first.CODE);
    form.txtTaskName = "Renamed";
    form.filters.clear();
    form.recipients << TaskRecipient::stored("Staff", "S", "", "3");
    form.allocatedStores.clear();
    const auto failed = save(form);
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.SavedNodeKey.isEmpty());
    EXPECT_TRUE(failed.error.description.contains("refused")) << failed.error.description.toStdString();
    for (qsizetype i = 0; i < tables.size(); ++i)
        EXPECT_EQ(rows("SELECT * FROM " + tables.at(i)), before.at(i)) << tables.at(i).toStdString();
    EXPECT_EQ(calls().size(), callsBefore);
}

TEST_F(TaskStoreTest, NameLookUpCoversEveryEventAndBindsTheName)
{
    ASSERT_TRUE(save(task("4", "O", false)).ok);
    TaskStore store(connection(), "MYSQL");
    EXPECT_TRUE(store.nameInUse("O'BRIEN "));
    EXPECT_FALSE(store.nameInUse("O'BRIEN' OR '1'='1"));
}
