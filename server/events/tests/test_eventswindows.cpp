#include "EventsWindowFixture.h"

#include "server/events/TaskStore.h"
#include "server/events/frmRemoteEvent.h"
#include "server/events/frmRemoteEventTask.h"
#include "server/events/frmRemoteEventTaskFilterValues.h"
#include "server/events/frmRemoteEventVars.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

int column(const char *key)
{
    return FilterRowsModel::column(QString::fromLatin1(key));
}

// Picks the variable of that name in the event variable picker.
void pickVariable(const QString &name, const QString &screenshot = QString())
{
    EventsWindowFixture::whenShown<frmRemoteEventVars>([name, screenshot](frmRemoteEventVars &picker) {
        for (int row = 0; row < picker.vsfEventVars->rowCount(); ++row) {
            if (picker.vsfEventVars->item(row, 1)->text() == name)
                picker.vsfEventVars->setCurrentCell(row, 1);
        }
        if (!screenshot.isEmpty())
            saveScreenshot(picker, screenshot);
        picker.cmdOK->click();
    });
}

} // namespace

class EventsWindowsTest : public EventsWindowFixture
{
};

TEST_F(EventsWindowsTest, NewTaskFromTheEventNodeIsSavedAndSelected)
{
    db().exec("UPDATE KVS$EVENT_VARS SET LOOKUP_SQL = 'SELECT CODE, MODNAME FROM admmodule ORDER BY CODE' "
              "WHERE KVS$EVENTS_CODE = 3 AND NAME = 'DUE_AMOUNT'");
    state().CurrentNodeType = "RE";
    state().CurrentNodeID = "3";
    console.addNode("RT1", "Overdue alert");

    QString caption, count, value;
    bool recurrenceShown = false, storesShown = true;
    whenShown<frmRemoteEventTask>([&](frmRemoteEventTask &w) {
        caption = w.windowTitle();
        recurrenceShown = w.SSTab1->isTabVisible(2);
        storesShown = w.SSTab1->isTabVisible(3);
        w.txtTaskName->setText("Overdue alert");
        w.rtAlertText->setPlainText("Pay now:\n");
        w.rtAlertText->moveCursor(QTextCursor::End);
        pickVariable("DUE_AMOUNT", "frmRemoteEventVars");
        w.cmdInsertEventVariable->click();
        count = w.txtCharCount->text();

        w.cmdAddCondition->click();
        pickVariable("DUE_AMOUNT");
        w.vsfTaskFilters_CellButtonClick(0, column("KVS$EVENT_VARS_NAME"));
        w.vsfTaskFilters->model()->setData(w.vsfTaskFilters->model()->index(0, column("OPERATOR")), "IN");
        whenShown<frmRemoteEventTaskFilterValues>([](frmRemoteEventTaskFilterValues &picker) {
            picker.vsfEventVarLookup->item(0, 0)->setCheckState(Qt::Checked);
            picker.vsfEventVarLookup->item(2, 0)->setCheckState(Qt::Checked);
            saveScreenshot(picker, "frmRemoteEventTaskFilterValues");
            picker.cmdOK->click();
        });
        w.vsfTaskFilters_CellButtonClick(0, column("VALUE"));
        value = w.filterRows().condition(0).VALUE;

        w.SSTab1->setCurrentIndex(1);
        pickVariable("CUSTOMER_MOBILE");
        w.cmdEventDataRecipient->click();

        w.SSTab1->setCurrentIndex(0);
        saveScreenshot(w, "frmRemoteEventTask");
        w.SSTab1->setCurrentIndex(2);
        w.optRecurrencePattern[2]->click();
        w.chkDay[1]->setChecked(true);
        saveScreenshot(w, "frmRemoteEventTask-recurrence");
        w.cmdOK->click();
    });
    commands->AddRecord("RE");

    EXPECT_EQ(caption, "New Task");
    EXPECT_TRUE(recurrenceShown);
    EXPECT_FALSE(storesShown);
    EXPECT_EQ(count, "22"); // "Pay now:" CR LF "<DUE_AMOUNT>"
    EXPECT_EQ(value, "(Multiple Values, 2 selections)");
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(" / ").toStdString();
    const QString today = QDate::currentDate().toString("dd/MM/yyyy");
    EXPECT_EQ(rows("SELECT CODE, KVS$EVENTS_CODE, NAME, TEXT, FILTER_EXISTS, SCHEDULE, STATE FROM KVS$TASKS"),
              QStringList{"1|3|Overdue alert|Pay now:\r\n<DUE_AMOUNT>|Y|START=" + today +
                          ";FREQ=WEEKLY;INTERVAL=1;BYDAY=MON;BYHOUR=21;BYMINUTE=0;BYSECOND=0;ENDTYPE=1;ENDVALUE=;|A"});
    EXPECT_EQ(rows("SELECT SEQ, JOIN_CONDITION, KVS$EVENT_VARS_NAME, OPERATOR, MULTISELECT FROM KVS$TASK_FILTER"),
              QStringList{"1|AND|DUE_AMOUNT|IN|Y"});
    EXPECT_EQ(rows("SELECT VALUE FROM KVS$TASK_FILTER_MULTIPLE ORDER BY VALUE"), (QStringList{"1", "3"}));
    EXPECT_EQ(rows("SELECT CONTACT_TYPE, CONTACT_CODE FROM KVS$TASK_RECIPIENTS"), QStringList{"V|<CUSTOMER_MOBILE>"});
    ASSERT_EQ(db().notificationCalls().size(), 1);
    EXPECT_EQ(db().notificationCalls().first().arguments, "1,0");
    EXPECT_EQ(console.calls, (QStringList{"Load_Treeview", "ProcessNodeClick RT1"}));
    EXPECT_EQ(console.treeSelectedKey().value_or(""), "RT1");
}

TEST_F(EventsWindowsTest, CancelWritesNothing)
{
    state().CurrentNodeType = "RE";
    state().CurrentNodeID = "4";
    whenShown<frmRemoteEventTask>([](frmRemoteEventTask &w) {
        w.txtTaskName->setText("Never saved");
        w.rtAlertText->setPlainText("x");
        w.cmdCancel->click();
    });
    commands->AddRecord("RE");
    EXPECT_TRUE(rows("SELECT * FROM KVS$TASKS").isEmpty());
    EXPECT_TRUE(console.calls.isEmpty());
}

TEST_F(EventsWindowsTest, StoredPosTaskOpensOnItsStoresAndChangesThem)
{
    TaskForm form;
    form.EventCode = "1";
    form.EventScheduleType = "O";
    form.IsPOSTask = true;
    form.txtTaskName = "Invoice alert";
    form.rtAlertText = "Thank you <CUSTOMER_NAME>";
    form.recipients = {TaskRecipient::eventData("CUSTOMER_MOBILE"), TaskRecipient::stored("Asha Verma", "R", "CUST000101", "")};
    form.allocatedStores = {{"CD102", "Harbour Road Store", "HARBOUR", "102", false}};
    const auto saved = TaskStore(state().ServerDBString, "MYSQL").save(form, "START=01/01/2026;FREQ=;");
    ASSERT_TRUE(saved.ok);
    state().CurrentNodeType = "RT";
    state().CurrentNodeID = QString::number(saved.CODE);

    int tab = -1;
    QStringList allocated;
    QString shownName;
    whenShown<frmRemoteEventTask>([&](frmRemoteEventTask &w) {
        tab = w.SSTab1->currentIndex();
        shownName = w.txtTaskName->text();
        w.chkMarkAllStore->click();
        w.cmdSelect->click();
        for (int i = 0; i < w.lvwPOSStoreSelected->topLevelItemCount(); ++i)
            allocated << w.lvwPOSStoreSelected->topLevelItem(i)->text(2);
        saveScreenshot(w, "frmRemoteEventTask-stores");
        w.cmdOK->click();
    });
    commands->EditRecord("RT", QString::number(saved.CODE));
    EXPECT_EQ(tab, 3);
    EXPECT_EQ(shownName, "Invoice alert");
    EXPECT_EQ(allocated, (QStringList{"102", "101"}));
    EXPECT_EQ(rows("SELECT ADMSITE_CODE FROM KVS$POSTASKS_ALLOC ORDER BY ADMSITE_CODE"), (QStringList{"101", "102"}));
    EXPECT_EQ(console.calls, QStringList{"Load_ListView RT:" + QString::number(saved.CODE)});
}

TEST_F(EventsWindowsTest, ChecksAndPickerRefusalsShowTheirWarnings)
{
    state().CurrentNodeType = "RE";
    state().CurrentNodeID = "4";
    whenShown<frmRemoteEventTask>([](frmRemoteEventTask &w) {
        w.cmdOK->click(); // no name
        w.cmdAddCondition->click();
        w.vsfTaskFilters_CellButtonClick(0, column("VALUE")); // no variable: message only
        w.vsfTaskFilters->model()->setData(w.vsfTaskFilters->model()->index(0, column("KVS$EVENT_VARS_NAME")), "ITEM_NAME");
        w.vsfTaskFilters->model()->setData(w.vsfTaskFilters->model()->index(0, column("OPERATOR")), "=");
        w.vsfTaskFilters_CellButtonClick(0, column("VALUE"));
        w.vsfTaskFilters->model()->setData(w.vsfTaskFilters->model()->index(0, column("OPERATOR")), "IN");
        w.vsfTaskFilters_CellButtonClick(0, column("VALUE"));
        w.cmdCancel->click();
    });
    commands->AddRecord("RE");
    EXPECT_EQ(boxTexts(), (QStringList{"Please enter the Task name.", "Please select the Event Data first.",
                                       "The currently selected operator '=' does not support Multiple Values.\r\n"
                                       "Only the 'IN' operator supports selection of Multiple Values.",
                                       "No Lookup Query has been defined for Event Variable 'ITEM_NAME'."}));
}

TEST_F(EventsWindowsTest, FailedLoadRefusesTheSave)
{
    TaskForm form;
    form.EventCode = "4";
    form.txtTaskName = "Low stock";
    form.rtAlertText = "x";
    form.recipients = {TaskRecipient::eventData("ITEM_NAME")};
    const auto saved = TaskStore(state().ServerDBString, "MYSQL").save(form, "");
    ASSERT_TRUE(saved.ok);
    db().exec("DROP VIEW V_KVS$TASK_RECIPIENTS");
    state().CurrentNodeType = "RT";
    whenShown<frmRemoteEventTask>([](frmRemoteEventTask &w) {
        w.txtTaskName->setText("Changed");
        w.cmdOK->click();
        w.cmdCancel->click();
    });
    commands->EditRecord("RT", QString::number(saved.CODE));
    EXPECT_EQ(boxTexts(), QStringList{"The record could not be loaded completely, so it cannot be saved. Please close "
                                      "the window and open it again."});
    EXPECT_EQ(rows("SELECT NAME FROM KVS$TASKS"), QStringList{"Low stock"});
    EXPECT_TRUE(logLines().contains(" Error occured while loading task data. Sub: populate_data, Module: frmRemoteEventTask"))
        << logLines().join("\n").toStdString();
}

TEST_F(EventsWindowsTest, FailedSaveKeepsTheEditorOpenWithoutRefresh)
{
    db().exec("CREATE OR REPLACE PROCEDURE p_kvs$postasks_ins(IN a INT, IN b INT, IN c VARCHAR(100), IN d TEXT, "
              "IN e CHAR(1), IN f CHAR(1), IN g MEDIUMTEXT) SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'");
    state().CurrentNodeType = "RE";
    state().CurrentNodeID = "1";
    bool stillOpen = false;
    whenShown<frmRemoteEventTask>([&](frmRemoteEventTask &w) {
        w.txtTaskName->setText("Sale alert");
        w.rtAlertText->setPlainText("Sold");
        pickVariable("CUSTOMER_MOBILE");
        w.cmdEventDataRecipient->click();
        w.cmdOK->click();
        stillOpen = w.isVisible();
        w.cmdCancel->click();
    });
    commands->AddRecord("RE");
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(boxTexts(), QStringList{"The Task could not be saved. Please see the log for details."});
    EXPECT_TRUE(rows("SELECT * FROM KVS$TASKS").isEmpty());
    EXPECT_TRUE(console.calls.isEmpty());
    EXPECT_TRUE(logLines().contains(" Error while saving Task. Sub : save_data()"));
}

TEST_F(EventsWindowsTest, EventViewShowsTheEventReadOnly)
{
    db().exec("INSERT INTO KVS$EVENTS (CODE, NAME, SCHEDULE_TYPE) VALUES (8, 'Bare event', 'R')");
    struct Case {
        const char *code;
        QStringList boxes;
        const char *screenshot;
    };
    const Case cases[] = {
        {"2", {"Daily Sales Summary", "Sales of the day per store", "DAILYSALE", "R"}, "frmRemoteEvent"},
        {"8", {"Bare event", "", "", "R"}, nullptr},
        {"77", {"", "", "", ""}, nullptr},
    };
    for (const Case &c : cases) {
        QStringList shown;
        whenShown<frmRemoteEvent>([&](frmRemoteEvent &w) {
            shown = QStringList{w.txtName->text(), w.txtDescription->toPlainText(), w.txtShortName->text(),
                                w.txtScheduleType->text()};
            EXPECT_TRUE(w.txtName->isReadOnly() && w.txtDescription->isReadOnly());
            if (c.screenshot)
                saveScreenshot(w, c.screenshot);
            w.cmdOK->click();
        });
        commands->EditRecord("RE", c.code);
        EXPECT_EQ(shown, c.boxes) << c.code;
    }
    EXPECT_TRUE(rows("SELECT * FROM KVS$TASKS").isEmpty());
}
