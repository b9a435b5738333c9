#include "CleanupFixture.h"

#include "server/compose/ComposeWindows.h"
#include "server/compose/frmPurgeOld.h"
#include "server/compose/frmReport.h"
#include "server/console/ConsoleWindows.h"
#include "testing/Screenshot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace {

// What one clean-up window was given, read while it is shown.
struct Opened {
    const QObject *window = nullptr;
    bool incoming = false;
    QString finalSql;
    QString countSql;
    QVariantList values;
};

class FrmReportTest : public CleanupFixture
{
protected:
    void SetUp() override
    {
        CleanupFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db->exec(QStringLiteral("INSERT INTO SMS_USERS (ID, NAME, FULLNAME, DELETED) VALUES (1, 'operator', 'Olga Operator', 0), "
                                "(2, 'admin', 'Administrator', 0), (3, 'gone', 'Deleted User', 1)"));
        db->exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (ID, NAME, TYPE, DELETED) VALUES (3, 'Modem', 'P', 0), "
                                "(7, 'Gateway', 'S', 0), (8, 'Web', 'H', 0), (9, 'Odd', 'X', 0), (10, 'Old', 'S', 1)"));
    }

    // Presses Show Messages; each clean-up window that opens is read and closed.
    QList<Opened> show(frmReport &form)
    {
        QList<Opened> opened;
        std::function<void()> watch = [&] {
            if (auto *cleanup = qobject_cast<frmPurgeOld *>(QApplication::activeModalWidget())) {
                opened.append({cleanup, cleanup->property("Incoming").toBool(), cleanup->property("FinalSQL").toString(),
                               cleanup->property("countSQL").toString(), cleanup->property("Values").toList()});
                cleanup->reject();
                return;
            }
            QTimer::singleShot(0, watch);
        };
        QTimer::singleShot(0, watch);
        form.cmdShowData->click();
        return opened;
    }

    static QStringList texts(const QTreeWidget &list, int column = 0)
    {
        QStringList out;
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            out << list.topLevelItem(i)->text(column);
        return out;
    }

    static void tick(QTreeWidget &list, const QString &text)
    {
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            if (list.topLevelItem(i)->text(0) == text)
                list.topLevelItem(i)->setCheckState(0, Qt::Checked);
        }
    }

    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }
};

} // namespace

TEST_F(FrmReportTest, LoadsWithTodayBothListsAndTheDefaults)
{
    frmReport form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Filter Messages for Deletion"));
    EXPECT_TRUE(form.FromDateCheck->isChecked());
    EXPECT_TRUE(form.ToDateCheck->isChecked());
    EXPECT_EQ(form.FromDate->date(), QDate::currentDate());
    EXPECT_EQ(form.ToDate->date(), QDate::currentDate());
    EXPECT_EQ(form.FromDate->displayFormat(), QStringLiteral("dd/MM/yyyy"));
    // no time remembered yet: no time bound, the laid-out times shown
    EXPECT_FALSE(form.FromTimeCheck->isChecked());
    EXPECT_FALSE(form.ToTimeCheck->isChecked());
    EXPECT_EQ(form.FromTime->time(), QTime(0, 0, 0));
    EXPECT_EQ(form.ToTime->time(), QTime(23, 59, 59));
    EXPECT_EQ(form.cboDateType->currentText(), QStringLiteral("Creation Date"));
    EXPECT_EQ(form.OptSendRecv->checkedId(), 0);
    EXPECT_EQ(form.OptUsers->checkedId(), 0);
    EXPECT_EQ(form.OptAccounts->checkedId(), 0);
    EXPECT_FALSE(form.lvwUsers->isEnabled());
    EXPECT_FALSE(form.lvwAccounts->isEnabled());
    EXPECT_EQ(form.txtLast->value(), 0);
    EXPECT_TRUE(form.cmdShowData->isDefault());

    EXPECT_EQ(texts(*form.lvwUsers), (QStringList{"admin", "operator"}));
    EXPECT_EQ(texts(*form.lvwUsers, 1), (QStringList{"Administrator", "Olga Operator"}));
    EXPECT_TRUE(form.lvwUsers->isColumnHidden(1));
    EXPECT_EQ(texts(*form.lvwAccounts), (QStringList{"Gateway", "Modem", "Odd", "Web"}));
    EXPECT_EQ(texts(*form.lvwAccounts, 1), (QStringList{"SMPP", "GSM", "", "HTTP"}));
    EXPECT_EQ(form.lvwAccounts->topLevelItem(0)->data(0, Qt::UserRole).toString(), QStringLiteral("AC7"));
    EXPECT_EQ(form.lvwAccounts->header()->sortIndicatorOrder(), Qt::AscendingOrder);

    // the first header click sorts descending, the next ascending
    form.lvwAccounts->header()->sectionClicked(0);
    EXPECT_EQ(texts(*form.lvwAccounts), (QStringList{"Web", "Odd", "Modem", "Gateway"}));
    EXPECT_EQ(form.lvwAccounts->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    form.lvwAccounts->header()->sectionClicked(1);
    EXPECT_EQ(texts(*form.lvwAccounts, 1), (QStringList{"", "GSM", "HTTP", "SMPP"}));

    // the default selection is today's messages
    const QList<Opened> opened = show(form);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_FALSE(opened.at(0).incoming);
    EXPECT_EQ(opened.at(0).countSql, QStringLiteral("SELECT COUNT(1) FROM SMS_MESSAGE_POOL  WHERE DATE_FORMAT(CREATE_DATE,'%Y%m%d') >= ? "
                                                    "AND  DATE_FORMAT(CREATE_DATE,'%Y%m%d') <= ?"));
    EXPECT_EQ(opened.at(0).values, (QVariantList{today(), today()}));
}

TEST_F(FrmReportTest, RemembersTheTimeOfAnUncheckedDate)
{
    frmReport form;
    form.FromTimeCheck->setChecked(true);
    form.FromTime->setTime(QTime(10, 15, 0));
    form.FromDateCheck->setChecked(false);
    EXPECT_FALSE(form.FromTimeCheck->isChecked());
    EXPECT_FALSE(form.FromTimeCheck->isEnabled());
    EXPECT_FALSE(form.FromTime->isEnabled());

    form.FromTime->setTime(QTime(0, 0, 0));
    form.FromDateCheck->setChecked(true);
    EXPECT_TRUE(form.FromTimeCheck->isChecked());
    EXPECT_TRUE(form.FromTime->isEnabled());
    EXPECT_EQ(form.FromTime->time(), QTime(10, 15, 0));

    // a new date brings the remembered time back, whatever was set since
    form.FromTime->setTime(QTime(11, 0, 0));
    form.FromDate->setDate(QDate::currentDate().addDays(-3));
    EXPECT_EQ(form.FromTime->time(), QTime(10, 15, 0));
    // To keeps its own
    EXPECT_FALSE(form.ToTimeCheck->isChecked());

    // the last 1 month, and a count that is no number changes nothing
    form.txtLast->setValue(1);
    form.OptDate->button(2)->click();
    EXPECT_EQ(form.FromDate->date(), QDate::currentDate().addMonths(-1));
    EXPECT_EQ(form.ToDate->date(), QDate::currentDate());
    EXPECT_EQ(form.FromTime->time(), QTime(10, 15, 0));
    form.txtLast->clear();
    form.OptDate->button(1)->click();
    EXPECT_EQ(form.FromDate->date(), QDate::currentDate().addMonths(-1));
    form.txtLast->setValue(2);
    EXPECT_EQ(form.FromDate->date(), QDate::currentDate().addDays(-14));

    // the count box takes digits only
    form.txtLast->clear();
    QTest::keyClicks(form.txtLast, QStringLiteral("1a-2"));
    EXPECT_EQ(form.txtLast->text(), QStringLiteral("12"));
    QTest::keyClick(form.txtLast, Qt::Key_Backspace);
    QTest::keyClicks(form.txtLast, QStringLiteral("2"));
    EXPECT_EQ(form.txtLast->text(), QStringLiteral("12")) << "editing keys pass";

    const QList<Opened> opened = show(form);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).values,
              (QVariantList{QDate::currentDate().addDays(-12 * 7).toString("yyyyMMdd") + " 10:15:00", today()}));
}

TEST_F(FrmReportTest, EscInTheCountBoxCancels)
{
    frmReport form;
    form.show();
    form.txtLast->setFocus();
    QTest::keyClick(form.txtLast, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(FrmReportTest, DirectionRules)
{
    frmReport form;
    form.OptUsers->button(1)->click();
    EXPECT_TRUE(form.lvwUsers->isEnabled());
    form.OptState->button(3)->click();
    form.txtFromNumber->setText(QStringLiteral("123"));
    form.cmbSearchWhere->setCurrentIndex(1);

    form.OptSendRecv->button(1)->click();
    for (QAbstractButton *b : form.OptState->buttons())
        EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(form.stateChoice(), 3); // kept
    EXPECT_EQ(form.OptUsers->checkedId(), 0);
    EXPECT_EQ(form.userChoice(), 0);
    EXPECT_FALSE(form.lvwUsers->isEnabled());
    EXPECT_FALSE(form.OptUsers->button(1)->isEnabled());
    EXPECT_FALSE(form.cboDateType->isEnabled());
    EXPECT_EQ(form.txtFromNumber->text(), QStringLiteral("123"));
    EXPECT_EQ(form.cmbSearchWhere->currentIndex(), 0);
    EXPECT_EQ(form.cboDateType->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button));

    QList<Opened> opened = show(form);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.at(0).incoming);
    EXPECT_TRUE(opened.at(0).countSql.startsWith(QStringLiteral("SELECT COUNT(1) FROM SMS_MESSAGE_POOL_IN WHERE ")));
    EXPECT_FALSE(opened.at(0).countSql.contains(QStringLiteral("MESSAGE_STATUS")));
    EXPECT_TRUE(opened.at(0).countSql.endsWith(QStringLiteral(" AND MESSAGE_FROM IN(?)")));

    form.OptSendRecv->button(0)->click();
    EXPECT_EQ(form.OptUsers->checkedId(), 0);
    EXPECT_TRUE(form.OptUsers->button(1)->isEnabled());
    EXPECT_TRUE(form.OptState->button(3)->isEnabled());
    EXPECT_TRUE(form.txtFromNumber->text().isEmpty());
    EXPECT_EQ(form.cboDateType->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    opened = show(form);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.at(0).countSql.endsWith(QStringLiteral(" AND MESSAGE_STATUS = 2")));
}

TEST_F(FrmReportTest, EachPressOpensAFreshCleanupWithTheValues)
{
    frmReport form;
    form.show();
    form.FromDateCheck->setChecked(false);
    form.ToDateCheck->setChecked(false);
    form.OptAccounts->button(1)->click();
    tick(*form.lvwAccounts, QStringLiteral("Modem"));
    tick(*form.lvwAccounts, QStringLiteral("Gateway"));
    EXPECT_EQ(form.lvwAccounts->currentItem()->text(0), QStringLiteral("Gateway")); // a tick selects
    form.txtFromNumber->setText(QStringLiteral("123, 456"));
    form.txtCommand->setText(QStringLiteral("O'Brien"));
    form.cmbSearchWhere->setCurrentIndex(1);

    // shown by name: Gateway (AC7) before Modem (AC3)
    const QList<Opened> first = show(form);
    const QList<Opened> second = show(form);
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(first.at(0).values, (QVariantList{7, 3, "123", " 456", "%O'Brien%"}));
    EXPECT_EQ(first.at(0).countSql, QStringLiteral("SELECT COUNT(1) FROM SMS_MESSAGE_POOL  WHERE ACCOUNT_ID IN (?,?) AND "
                                                   "SENDER_ADDRESS IN(?,?) AND  MESSAGE_TEXT LIKE ?"));
    EXPECT_TRUE(first.at(0).finalSql.endsWith(QStringLiteral("FROM SMS_MESSAGE_POOL WHERE ACCOUNT_ID IN (?,?) AND "
                                                             "SENDER_ADDRESS IN(?,?) AND  MESSAGE_TEXT LIKE ?")));
    EXPECT_EQ(second.at(0).values, first.at(0).values);
    EXPECT_TRUE(form.isVisible()); // the filter stays open with its choices
    EXPECT_EQ(form.txtCommand->text(), QStringLiteral("O'Brien"));
    EXPECT_TRUE(sink->calls().isEmpty());
}

TEST_F(FrmReportTest, FailedChecksWarnAndOpenNothing)
{
    frmReport form;
    form.show();
    const struct {
        const char *name;
        std::function<void()> arrange;
        const char *message;
        QWidget *focus;
    } cases[] = {
        {"selective users, none ticked", [&] { form.OptUsers->button(1)->click(); },
         "You have selected to run the Report for selective users. Please select some users to proceed. To run the "
         "Report for all users select the 'All Users' option.",
         form.lvwUsers},
        {"single day, from time only",
         [&] {
             form.OptUsers->button(0)->click();
             form.FromTimeCheck->setChecked(true);
             form.FromTime->setTime(QTime(8, 0, 0));
         },
         "You have selected to view the report for a single day. In such case 'To Time' cannot be less than 'From Time'",
         form.ToTime},
        {"to before from", [&] { form.ToDate->setDate(QDate::currentDate().addDays(-1)); },
         "To Date cannot be less than From Date.", form.ToDate},
        {"trailing comma", [&] { form.ToDateCheck->setChecked(false); form.txtFromNumber->setText("123,"); },
         "Invalid entry in 'From Numbers Filter'.", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        sink->clear();
        EXPECT_TRUE(show(form).isEmpty());
        ASSERT_EQ(sink->callCount(), 1);
        EXPECT_EQ(sink->lastCall().text, QString::fromLatin1(c.message));
        EXPECT_EQ(sink->lastCall().style, int(MessageSink::Exclamation));
        if (c.focus && QApplication::focusWidget()) {
            EXPECT_EQ(QApplication::focusWidget(), c.focus);
        }
    }

    // empty lists stop every press at the first check
    db->exec(QStringLiteral("UPDATE SMS_USERS SET DELETED = 1"));
    frmReport empty;
    sink->clear();
    EXPECT_TRUE(show(empty).isEmpty());
    EXPECT_EQ(sink->texts(), QStringList{"No Users are defined. Cannot run Report."});
}

TEST_F(FrmReportTest, AFailedListIsLoggedAndTheLoadGoesOn)
{
    RuntimeState::instance().BaseData.reset();
    frmReport form;
    EXPECT_EQ(form.lvwUsers->topLevelItemCount(), 0);
    EXPECT_TRUE(log().contains(QStringLiteral("An error has occured while listing Account. Sub ListAccount()")));
    EXPECT_TRUE(log().contains(QStringLiteral("An error has occured while listing users. Sub ListUser()")));
    EXPECT_TRUE(sink->calls().isEmpty());
    EXPECT_TRUE(form.FromDateCheck->isChecked());
}

TEST_F(FrmReportTest, Screenshot)
{
    frmReport form;
    form.OptAccounts->button(1)->click();
    tick(*form.lvwAccounts, QStringLiteral("Modem"));
    form.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(saveScreenshot(form, QStringLiteral("frmReport")).isEmpty());
}

namespace {

struct NoConsole : ConsoleRefresh {
    void Load_Treeview() override {}
    void Load_ListView(const QString &, const QString &) override {}
    void ProcessNodeClick(const QString &) override {}
    void selectNode(const QString &) override {}
};

} // namespace

TEST_F(FrmReportTest, TheConsoleOpensBothFormsByName)
{
    ComposeWindows::install();
    NoConsole console;
    for (const char *name : {"frmReport", "frmPurgeDeleted"}) {
        ASSERT_TRUE(ConsoleWindows::isRegistered(name)) << name;
        QString shown;
        std::function<void()> watch = [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                shown = modal->objectName() + QLatin1Char('|') + modal->windowTitle();
                modal->close();
                return;
            }
            QTimer::singleShot(0, watch);
        };
        QTimer::singleShot(0, watch);
        EXPECT_TRUE(ConsoleWindows::showModal(name, {}, console));
        EXPECT_EQ(shown, QString::fromLatin1(name) + (QByteArray(name) == "frmReport" ? "|Filter Messages for Deletion"
                                                                                    : "|Database Cleanup - Deleted Data"));
    }
    ConsoleWindows::unregisterWindow("frmReport");
    ConsoleWindows::unregisterWindow("frmPurgeDeleted");
}
