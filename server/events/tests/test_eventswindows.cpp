#include "EventsWindowFixture.h"

#include "server/events/TaskStore.h"
#include "server/events/frmRemoteEvent.h"
#include "server/events/frmRemoteEventTask.h"
#include "server/events/frmRemoteEventTaskFilterValues.h"
#include "server/events/frmRemoteEventVars.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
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

TEST_F(EventsWindowsTest, TextGridAndListButtonsOfTheEditor)
{
    state().CurrentNodeType = "RE";
    state().CurrentNodeID = "1";
    QStringList seen;
    whenShown<frmRemoteEventTask>([&](frmRemoteEventTask &w) {
        w.SSTab1->setCurrentIndex(0);
        // A token replaces the selection; the count follows.
        w.rtAlertText->setPlainText("Dear XX,");
        QTextCursor cursor = w.rtAlertText->textCursor();
        cursor.setPosition(5);
        cursor.setPosition(7, QTextCursor::KeepAnchor);
        w.rtAlertText->setTextCursor(cursor);
        pickVariable("CUSTOMER_NAME");
        w.cmdInsertEventVariable->click();
        whenShown<frmRemoteEventVars>([](frmRemoteEventVars &picker) { picker.cmdCancel->click(); });
        w.cmdInsertEventVariable->click();
        seen << w.rtAlertText->toPlainText() + " " + w.txtCharCount->text();
        m_sink->enqueueResults({7, 6});
        w.cmdClearMessage->click();
        seen << w.rtAlertText->toPlainText();
        w.cmdClearMessage->click();
        seen << w.rtAlertText->toPlainText() + w.txtCharCount->text();

        // Three conditions, the second (an IN one) removed with its values, one added.
        QAbstractItemModel *model = w.vsfTaskFilters->model();
        for (int i = 0; i < 3; ++i)
            w.cmdAddCondition->click();
        model->setData(model->index(1, column("OPERATOR")), "IN");
        w.multipleValueRows().replaceAll({{-1, 2, "SITE_CODE", "101"}, {-1, 3, "SITE_CODE", "102"}});
        w.vsfTaskFilters->setCurrentIndex(model->index(1, column("SEQ")));
        m_sink->enqueueResults({7, 6});
        w.cmdRemoveCondition->click();
        seen << QString::number(model->rowCount()); // No keeps the row
        w.cmdRemoveCondition->click();
        w.cmdAddCondition->click();
        QStringList seqs;
        for (int row = 0; row < model->rowCount(); ++row)
            seqs << model->index(row, column("SEQ")).data().toString() + model->index(row, column("JOIN_CONDITION")).data().toString();
        seen << seqs.join(",") << QString::number(w.multipleValueRows().rows().size());
        EXPECT_FALSE(model->flags(model->index(0, column("SEQ"))) & Qt::ItemIsEditable);

        // A choice in the "When" list is committed at once.
        const QModelIndex when = model->index(1, column("JOIN_CONDITION"));
        w.vsfTaskFilters->setCurrentIndex(when);
        w.vsfTaskFilters->edit(when);
        auto *combo = w.vsfTaskFilters->findChild<QComboBox *>();
        if (combo) {
            combo->setCurrentIndex(1);
            emit combo->activated(1);
        }
        seen << when.data().toString();

        // Recipients: Remove the selected one, Clear after Yes.
        pickVariable("CUSTOMER_MOBILE");
        w.cmdEventDataRecipient->click();
        pickVariable("CUSTOMER_NAME");
        w.cmdEventDataRecipient->click();
        w.lvwPeople->setCurrentItem(w.lvwPeople->topLevelItem(0));
        w.cmdRemove->click();
        seen << QString::number(w.lvwPeople->topLevelItemCount()) + (w.cmdClear->isEnabled() ? "on" : "off");
        m_sink->enqueueResults({7, 6});
        w.cmdClear->click();
        w.cmdClear->click();
        seen << QString::number(w.lvwPeople->topLevelItemCount()) + (w.cmdRemove->isEnabled() ? "on" : "off");
        w.cmdCancel->click();
    });
    commands->AddRecord("RE");
    EXPECT_EQ(seen, (QStringList{"Dear <CUSTOMER_NAME>, 21", "Dear <CUSTOMER_NAME>,", "0", "3", "1,3AND,4AND", "1",
                                 "OR", "1on", "0off"}));
    EXPECT_EQ(boxTexts(), (QStringList{"Clear the message area?", "Clear the message area?",
                                       "Are you sure you want to remove this Filter row?",
                                       "Are you sure you want to remove this Filter row?",
                                       "Are you sure you want to clear the list?", "Are you sure you want to clear the list?"}));
}

TEST_F(EventsWindowsTest, VariablePickerOffersThePlacementsAskedFor)
{
    db().exec("INSERT INTO KVS$EVENTS (CODE, NAME, SCHEDULE_TYPE) VALUES (8, 'No variables', 'R')");
    struct Case {
        const char *event, *placement;
        QStringList names;
    };
    const Case cases[] = {
        {"1", "B", {"CUSTOMER_NAME", "INVOICE_AMOUNT", "SITE_CODE"}},
        {"1", "R", {"CUSTOMER_MOBILE", "CUSTOMER_NAME"}},
        {"1", " ", {"CUSTOMER_NAME"}},
        {"8", "B", {}},
    };
    for (const Case &c : cases) {
        QStringList listed;
        whenShown<frmRemoteEventVars>([&](frmRemoteEventVars &picker) {
            for (int row = 0; row < picker.vsfEventVars->rowCount(); ++row)
                listed << picker.vsfEventVars->item(row, 1)->text();
            picker.cmdOK->click();
        });
        const QString chosen = frmRemoteEventVars::pick(c.event, c.placement, nullptr);
        listed.sort();
        EXPECT_EQ(listed, c.names) << c.event << c.placement;
        // OK without a touch takes the first variable listed, "" when there is none.
        EXPECT_EQ(chosen.isEmpty(), c.names.isEmpty()) << c.event << c.placement;
    }
}

TEST_F(EventsWindowsTest, ValuePickerOverAFailingLookup)
{
    for (bool ok : {false, true}) {
        MultipleValueRows values;
        values.replaceAll({{5, 1, "V", "12"}, {6, 2, "W", "kept"}});
        frmRemoteEventTaskFilterValues picker(values);
        picker.setSelectedFilterCode("5");
        picker.setSelectedFilterSeq("1");
        picker.setSelectedEventVariable("V");
        picker.setSelectedEventVariableLookupSQL("SELECT CODE FROM NO_SUCH_TABLE");
        whenShown<frmRemoteEventTaskFilterValues>([ok](frmRemoteEventTaskFilterValues &w) {
            EXPECT_EQ(w.vsfEventVarLookup->rowCount(), 0);
            (ok ? w.cmdOK : w.cmdCancel)->click();
        });
        picker.exec();
        EXPECT_EQ(values.rows().size(), ok ? 1 : 2) << ok; // OK empties the condition, Cancel keeps it
        EXPECT_TRUE(values.MultipleValueExists(2));
    }
    EXPECT_TRUE(logLines().contains(" Error occured. Sub: LoadLookup, Module: frmRemoteEventTaskFilterValues"));
}

TEST_F(EventsWindowsTest, RecurrenceTabControlsAndTheScheduleChecks)
{
    db().exec("INSERT INTO KVS$TASKS (CODE, KVS$EVENTS_CODE, NAME, TEXT, SCHEDULE, STATE) VALUES "
              "(40, 2, 'Bad schedule', 'x', 'START=31/02/2024;FREQ=DAILY;ENDTYPE=1;', 'A')");
    state().CurrentNodeType = "RT";
    QStringList seen;
    whenShown<frmRemoteEventTask>([&](frmRemoteEventTask &w) {
        seen << QString::number(w.lvwPOSStore->topLevelItemCount()); // loading went on after the warning
        w.SSTab1->setCurrentIndex(2);
        w.optRecurrencePattern[1]->click();
        seen << w.patternFrames->currentWidget()->objectName();
        w.optRecurrenceRange[1]->click();
        seen << QString("%1%2").arg(w.txtRangeEndAfter->isEnabled()).arg(w.dtRangeEndBy->isEnabled());
        w.optRecurrenceRange[2]->click();
        seen << QString("%1%2").arg(w.txtRangeEndAfter->isEnabled()).arg(w.dtRangeEndBy->isEnabled());
        w.optRecurrencePattern[0]->click();
        w.txtPatternHourlyInterval->clear();
        QTest::keyClicks(w.txtPatternHourlyInterval, "1a.5");
        seen << w.txtPatternHourlyInterval->text();
        w.txtPatternHourlyInterval->setText("0");
        pickVariable("SITE_NAME");
        w.cmdEventDataRecipient->click();
        w.SSTab1->setCurrentIndex(0);
        w.cmdOK->click();
        seen << QString::number(w.SSTab1->currentIndex()) << (w.focusWidget() ? w.focusWidget()->objectName() : QString("none"));
        w.cmdCancel->click();
    });
    commands->EditRecord("RT", "40");
    EXPECT_EQ(seen, (QStringList{"2", "fraDaily", "10", "01", "15", "2", "optRecurrencePattern0"}));
    EXPECT_EQ(boxTexts(), (QStringList{"Some errors were encountered while loading the Task Schedule. Please re-define "
                                       "the schedule and save the Task.",
                                       "Hourly interval must be between 1 and 23.", "Please check the Schedule for the task."}));
    EXPECT_EQ(rows("SELECT SCHEDULE FROM KVS$TASKS"), QStringList{"START=31/02/2024;FREQ=DAILY;ENDTYPE=1;"});
}
