#include "ReportWindowTest.h"

#include "report/ReportChannel.h"
#include "report/frmReport.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>

namespace {

QStringList column(const QTreeWidget *list, int c)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(c);
    return out;
}

void clickHeader(QTreeWidget *list, int section)
{
    QHeaderView *header = list->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(section) + 4, header->height() / 2));
}

} // namespace

using CriteriaWindowTest = ReportWindowTest;

TEST_F(CriteriaWindowTest, TheWindowLoadsItsDefaultsAndBothLists)
{
    QOVA_TEST_DATABASE(db);
    open(db);
    frmReport w(m_program);
    w.show();
    const QDate today = QDate::currentDate();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Message Report"));
    EXPECT_TRUE(w.chkFromDate->isChecked());
    EXPECT_TRUE(w.chkToDate->isChecked());
    EXPECT_EQ(w.FromDate->date(), today);
    EXPECT_EQ(w.ToDate->date(), today);
    EXPECT_EQ(w.FromDate->displayFormat(), QStringLiteral("dd/MM/yyyy"));
    EXPECT_FALSE(w.chkFromTime->isChecked());
    EXPECT_FALSE(w.chkToTime->isChecked());
    EXPECT_EQ(w.txtLast->text(), QStringLiteral("0"));
    EXPECT_TRUE(w.OptDate[0]->isChecked());
    EXPECT_TRUE(w.OptState[0]->isChecked());
    EXPECT_TRUE(w.OptSendRecv[0]->isChecked());
    EXPECT_EQ(w.cboDateType->currentText(), QStringLiteral("Creation Date"));
    EXPECT_TRUE(w.OptUsers[0]->isChecked());
    EXPECT_TRUE(w.OptAccounts[0]->isChecked());
    EXPECT_FALSE(w.lvwUsers->isEnabled());
    EXPECT_FALSE(w.lvwAccounts->isEnabled());
    EXPECT_FALSE(w.chkNames->isChecked());
    EXPECT_EQ(w.cmbSearchWhere->currentText(), QStringLiteral("At the beginning of the message"));
    EXPECT_EQ(m_sink->callCount(), 0);

    EXPECT_EQ(column(w.lvwUsers, 0), (QStringList{QStringLiteral("admin"), QStringLiteral("ann")}));
    EXPECT_EQ(column(w.lvwUsers, 1), (QStringList{QStringLiteral("Administrator"), QStringLiteral("Ann Smith")}));
    EXPECT_TRUE(w.lvwUsers->header()->isSectionHidden(1));
    EXPECT_EQ(w.lvwUsers->topLevelItem(1)->data(0, Qt::UserRole).toString(), QStringLiteral("US2"));
    EXPECT_EQ(column(w.lvwAccounts, 0),
              (QStringList{QStringLiteral("GSM Modem"), QStringLiteral("SMPP Gateway"), QStringLiteral("Web")}));
    EXPECT_EQ(column(w.lvwAccounts, 1),
        (QStringList {QStringLiteral("GSM"), QStringLiteral("SMPP"), QStringLiteral("HTTP")}));

    // the order toggles whatever column was sorted before
    w.OptAccounts[1]->click();
    EXPECT_TRUE(w.lvwAccounts->isEnabled());
    clickHeader(w.lvwAccounts, 1);
    EXPECT_EQ(column(w.lvwAccounts, 1),
        (QStringList {QStringLiteral("SMPP"), QStringLiteral("HTTP"), QStringLiteral("GSM")}));
    EXPECT_EQ(w.lvwAccounts->header()->sortIndicatorSection(), 1);
    EXPECT_EQ(w.lvwAccounts->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    clickHeader(w.lvwAccounts, 1);
    EXPECT_EQ(column(w.lvwAccounts, 1),
        (QStringList {QStringLiteral("GSM"), QStringLiteral("HTTP"), QStringLiteral("SMPP")}));
    EXPECT_EQ(w.lvwAccounts->header()->sortIndicatorOrder(), Qt::AscendingOrder);

    // checking an item selects it
    w.lvwAccounts->topLevelItem(2)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(w.lvwAccounts->currentItem(), w.lvwAccounts->topLevelItem(2));
}

TEST_F(CriteriaWindowTest, DirectionPeriodAndDatePickers)
{
    QOVA_TEST_DATABASE(db);
    open(db);
    frmReport w(m_program);
    w.show();
    const QDate today = QDate::currentDate();

    w.txtFromNumber->setText(QStringLiteral("123"));
    w.txtToNumber->setText(QStringLiteral("456"));
    w.OptUsers[1]->click();
    w.OptSendRecv[1]->click();
    EXPECT_EQ(w.txtFromNumber->text(), QStringLiteral("123"));
    EXPECT_FALSE(w.OptState[2]->isEnabled());
    EXPECT_TRUE(w.OptUsers[0]->isChecked());
    EXPECT_FALSE(w.OptUsers[0]->isEnabled());
    EXPECT_FALSE(w.OptUsers[1]->isEnabled());
    EXPECT_FALSE(w.lvwUsers->isEnabled());
    EXPECT_EQ(w.criteria().UserOption, 0);
    EXPECT_FALSE(w.cboDateType->isEnabled());
    EXPECT_TRUE(w.criteria().incoming);
    w.OptSendRecv[0]->click();
    EXPECT_TRUE(w.txtFromNumber->text().isEmpty());
    EXPECT_TRUE(w.txtToNumber->text().isEmpty());
    EXPECT_TRUE(w.OptState[2]->isEnabled());
    EXPECT_TRUE(w.OptUsers[1]->isEnabled());
    EXPECT_TRUE(w.cboDateType->isEnabled());

    // txtLast takes digits only; the period follows it and the unit
    w.txtLast->clear();
    QTest::keyClicks(w.txtLast, QStringLiteral("7a."));
    EXPECT_EQ(w.txtLast->text(), QStringLiteral("7"));
    EXPECT_EQ(w.FromDate->date(), today.addDays(-7));
    w.OptDate[1]->click();
    EXPECT_EQ(w.FromDate->date(), today.addDays(-49));
    EXPECT_EQ(w.ToDate->date(), today);
    w.txtLast->setText(QStringLiteral("3"));
    w.OptDate[2]->click();
    EXPECT_EQ(w.FromDate->date(), today.addMonths(-3));
    w.findChild<QToolButton *>(QStringLiteral("UpDnLastUp"))->click();
    EXPECT_EQ(w.txtLast->text(), QStringLiteral("4"));
    EXPECT_EQ(w.FromDate->date(), today.addMonths(-4));

    QGuiApplication::clipboard()->setText(QStringLiteral("-1"));
    w.txtLast->selectAll();
    QTest::keyClick(w.txtLast, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.txtLast->text(), QStringLiteral("4"));
    QGuiApplication::clipboard()->setText(QStringLiteral("12"));
    w.txtLast->selectAll();
    QTest::keyClick(w.txtLast, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.txtLast->text(), QStringLiteral("12"));
    EXPECT_EQ(w.FromDate->date(), today.addMonths(-12));

    // unticking a date keeps its time for when it is ticked again
    w.chkFromTime->setChecked(true);
    w.FromTime->setTime(QTime(10, 0));
    w.chkFromDate->setChecked(false);
    EXPECT_FALSE(w.chkFromTime->isChecked());
    EXPECT_FALSE(w.chkFromTime->isEnabled());
    EXPECT_FALSE(w.FromDate->isEnabled());
    EXPECT_EQ(w.SavedFromTime(), QStringLiteral("10:00:00"));
    w.chkFromDate->setChecked(true);
    EXPECT_TRUE(w.chkFromTime->isChecked());
    EXPECT_TRUE(w.chkFromTime->isEnabled());
    EXPECT_EQ(w.FromTime->time(), QTime(10, 0));
}

TEST_F(CriteriaWindowTest, RunReportChecksTheCriteriaThenOpensAFreshResultWindowEachTime)
{
    QOVA_TEST_DATABASE(db);
    open(db);
    frmReport w(m_program);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    w.chkFromTime->setChecked(true);
    w.FromTime->setTime(QTime(10, 0));
    w.cmdRunReport->click();
    EXPECT_EQ(m_sink->lastCall().text,
              QStringLiteral("You have selected to view the report for a single day. In such case 'To Time' cannot "
                             "be less than 'From Time'"));
    EXPECT_EQ(m_sink->lastCall().style, MessageSink::Exclamation);
    EXPECT_TRUE(w.chkToTime->hasFocus()); // the unset picker's box
    EXPECT_TRUE(w.findChildren<frmReportView *>().isEmpty());

    w.chkFromTime->setChecked(false);
    w.ToDate->setDate(QDate::currentDate().addDays(-1));
    w.cmdRunReport->click();
    EXPECT_EQ(m_sink->lastCall().text, QStringLiteral("To Date cannot be less than From Date."));
    EXPECT_TRUE(w.ToDate->hasFocus());

    w.chkFromDate->setChecked(false);
    w.chkToDate->setChecked(false);
    m_sink->clear();
    for (int run = 0; run < 2; ++run) {
        bool shown = false;
        whenModal<frmReportView>(
            [&w](frmReportView &view) {
                EXPECT_EQ(view.windowTitle(), QStringLiteral("Message List"));
                EXPECT_EQ(view.parentWidget(), &w);
                EXPECT_EQ(w.findChildren<frmReportView *>().size(), 1);
                EXPECT_EQ(view.model().rowCount(), 0); // fresh: its fetch has not run
            },
            &shown);
        w.cmdRunReport->click();
        EXPECT_TRUE(shown) << run;
        EXPECT_TRUE(w.findChildren<frmReportView *>().isEmpty()) << run;
    }
    EXPECT_EQ(m_sink->callCount(), 0);
    EXPECT_EQ(w.criteria().FromDateText, QString());
}

TEST_F(CriteriaWindowTest, ListsThatCannotBeFilledAreReportedAndEveryRunRefused)
{
    m_program.gLogFile = m_home.file(QStringLiteral("QOVAMessageReport.log"));
    frmReport w(m_program); // no data object
    EXPECT_EQ(m_sink->texts(), (QStringList{QStringLiteral("Error occurred while listing account. Sub:ListAccount()"),
                                            QStringLiteral("Error occurred while listing user. Sub:ListUser()")}));
    EXPECT_TRUE(w.isEnabled());
    m_sink->clear();
    w.cmdRunReport->click();
    EXPECT_EQ(m_sink->texts(), QStringList{QStringLiteral("No Users are defined. Cannot run Report.")});
    EXPECT_TRUE(m_home.errorLogHolds(QStringLiteral("Error occurred while listing user. Sub:ListUser()")));
}

TEST_F(CriteriaWindowTest, TheConsolesRaiseBringsTheRunningReportToTheFront)
{
    QOVA_TEST_DATABASE(db);
    open(db);
    frmReport w(m_program);
    ReportChannel channel(m_home.path(), [&w] { w.bringToFront(); }, [](const QString &) {});
    w.showMinimized();
    ASSERT_TRUE(w.isMinimized());
    EXPECT_TRUE(raiseFromAnotherThread(m_home.path()));
    EXPECT_FALSE(w.isMinimized());
    EXPECT_TRUE(w.isVisible());
}
