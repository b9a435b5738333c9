#include "ReportWindowTest.h"

#include "listing/RowSetModel.h"
#include "report/frmMessageDetails.h"
#include "report/frmReport.h"
#include "testing/Screenshot.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

namespace {

QStringList texts(const frmReportView &view, const QString &key)
{
    QStringList out;
    const int column = view.model().columnOf(key);
    for (int row = 0; row < view.model().rowCount(); ++row)
        out << view.model().text(row, column);
    return out;
}

void clickCaption(frmReportView &view, const QString &key)
{
    QHeaderView *header = view.vsfReport->horizontalHeader();
    const int column = view.model().columnOf(key);
    const QPoint at(header->sectionViewportPosition(column) + 4, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// The view takes a double-click after a press on the same place, as a real
// double-click gives it.
void doubleClick(QTableView *grid, const QPoint &at)
{
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

QString summary(int total, int successful, int failed, int unsent, int ackPending)
{
    const QString gap(25, u' ');
    return QStringLiteral("Total : %1").arg(total) + gap + QStringLiteral("Successful : %1").arg(successful) + gap
        + QStringLiteral("Failed : %1").arg(failed) + gap + QStringLiteral("Unsent : %1").arg(unsent) + gap
        + QStringLiteral("Ack Pending : %1").arg(ackPending);
}

// Ten outgoing messages, of which ids 2, 5 and 9 failed.
void tenWithThreeFailed(const TestDatabase &db)
{
    for (int i = 1; i <= 10; ++i) {
        const int status = (i == 2 || i == 5 || i == 9) ? 2 : 3;
        db.exec(QStringLiteral("INSERT INTO SMS_MESSAGE_POOL (ACCOUNT_ID, USER_ID, MESSAGE_TO, MESSAGE_TEXT, "
                               "CREATE_DATE, CREATE_TIME, MESSAGE_STATUS, TRY_COUNT) VALUES (3, 1, '447700900123', ?, "
                               "'20240305', '10:00:00', ?, 3)"),
                {QStringLiteral("message %1").arg(i), status});
    }
}

// The lines the export writes for the grid as it stands: the shown columns
// in their order, without the line ends.
QStringList gridLines(const frmReportView &view)
{
    const QHeaderView *header = view.vsfReport->horizontalHeader();
    QList<int> shown;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column) && header->sectionSize(column) > 0)
            shown << column;
    }
    QStringList lines;
    for (int row = 0; row < view.model().rowCount(); ++row) {
        QStringList fields;
        for (int column : shown)
            fields << view.model().text(row, column).replace(u',', u' ');
        lines << fields.join(u',').replace(u'\r', u' ').remove(u'\n');
    }
    return lines;
}

// Once the progress bar shows `value`, `act` runs among the events the run
// lets through after that row.
void whenProgressReaches(frmReportView &view, int value, std::function<void()> act)
{
    auto *once = new QObject(&view);
    QObject::connect(view.pgrDataFetch, &QProgressBar::valueChanged, once, [once, value, act](int now) {
        if (now != value)
            return;
        QTimer::singleShot(0, once, [once, act] {
            act();
            once->deleteLater();
        });
    });
}

} // namespace

using ReportViewTest = ReportWindowTest;

namespace {

enum class Arrow { None, Up, Down };

// Which way the sort arrow drawn in a caption points, read from its pixels:
// the wide end of the triangle is its base.
Arrow drawnArrow(QHeaderView &header, int section)
{
    const int left = header.sectionViewportPosition(section);
    const QImage image = header.grab(QRect(left, 0, header.sectionSize(section), header.height())).toImage();
    QList<int> dark;
    for (int y = 2; y < image.height() - 2; ++y) {
        int count = 0;
        for (int x = std::max(0, image.width() - 18); x < image.width() - 2; ++x)
            count += image.pixelColor(x, y).lightness() < 110 ? 1 : 0;
        if (count > 0)
            dark << count;
    }
    if (dark.size() < 2 || dark.first() == dark.last())
        return Arrow::None;
    return dark.first() > dark.last() ? Arrow::Down : Arrow::Up;
}

} // namespace

TEST_F(ReportViewTest, AnOutgoingReportIsCountedListedSummedUpAndOpensDetails)
{
    QOVA_TEST_DATABASE(db);
    open(db);
    frmReportView view(m_program, queries());
    view.show();
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Message List"));
    EXPECT_EQ(view.model().columnCount(), 28); // the layout shows before any row
    EXPECT_FALSE(view.cmdRefresh->isEnabled());
    QSignalSpy progress(view.pgrDataFetch, &QProgressBar::valueChanged);
    fetch(view);

    EXPECT_EQ(view.pgrDataFetch->maximum(), 12);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last().at(0).toInt(), 12);
    EXPECT_FALSE(view.pgrDataFetch->isVisible());
    EXPECT_FALSE(view.lblDataFetch->isVisible());
    EXPECT_EQ(view.txtSummary->text(), summary(12, 2, 2, 1, 1)); // 5 to 10 in the total only
    EXPECT_EQ(texts(view, QStringLiteral("ID")).first(), QStringLiteral("12"));
    EXPECT_EQ(view.sort().CurrentSortKey, QStringLiteral("ID"));
    EXPECT_EQ(view.sort().CurrentSortOrder, 2);
    QHeaderView *header = view.vsfReport->horizontalHeader();
    EXPECT_EQ(header->sortIndicatorSection(), view.model().columnOf(QStringLiteral("ID")));
    EXPECT_EQ(drawnArrow(*header, view.model().columnOf(QStringLiteral("ID"))), Arrow::Down)
        << "the rows run from the highest id down";
    EXPECT_EQ(view.vsfReport->currentIndex().row(), 0);
    EXPECT_TRUE(view.vsfReport->selectionModel()->isRowSelected(0, QModelIndex()));
    for (QPushButton *b : {view.cmdExport, view.cmdReset, view.cmdResetFailedMsgs, view.cmdRefresh})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();

    // "From" shows the sender address; the hidden columns stay hidden
    EXPECT_EQ(texts(view, QStringLiteral("MESSAGE_FROM")), texts(view, QStringLiteral("SENDER_ADDRESS")));
    EXPECT_EQ(view.model().headerData(view.model().columnOf(QStringLiteral("MESSAGE_FROM")), Qt::Horizontal),
              QStringLiteral("From"));
    for (const char *key : {"FIXED", "ACCOUNT_ID", "USER_ID", "JOB_ID", "SMSC_ID", "CREDITS_USED", "MESSAGE_STATUS"})
        EXPECT_TRUE(header->isSectionHidden(view.model().columnOf(QString::fromLatin1(key)))) << key;
    // Every shown column holds its caption and its texts.
    for (int c = 0; c < view.model().columnCount(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << view.model().key(c).toStdString();
        int longest = 0;
        for (int row = 0; row < view.model().rowCount(); ++row)
            longest = std::max(longest, view.vsfReport->fontMetrics().horizontalAdvance(
                                            view.model().index(row, c).data().toString()));
        EXPECT_GT(header->sectionSize(c), longest) << view.model().key(c).toStdString();
    }
    saveScreenshot(view, QStringLiteral("frmReportView-fitted"));
    view.vsfReport->horizontalScrollBar()->setValue(view.vsfReport->horizontalScrollBar()->maximum() * 2 / 3);
    saveScreenshot(view, QStringLiteral("frmReportView-fitted-dates"));
    view.vsfReport->horizontalScrollBar()->setValue(0);
    EXPECT_GE(header->sectionSize(view.model().columnOf(QStringLiteral("SENDER_ADDRESS"))), 100)
        << "the layout's width is the least";
    header->resizeSection(view.model().columnOf(QStringLiteral("MESSAGE_TEXT")), 10);
    view.cmdReset->click();
    EXPECT_EQ(header->sectionSize(view.model().columnOf(QStringLiteral("SENDER_ADDRESS"))), 800 / 15);
    EXPECT_EQ(header->sectionSize(view.model().columnOf(QStringLiteral("MESSAGE_TEXT"))), 4000 / 15);

    // Enter on the current row shows it in full
    bool shown = false;
    whenModal<frmMessageDetails>(
        [](frmMessageDetails &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Message Details"));
            EXPECT_EQ(d.txtFrom->text(), QStringLiteral("123"));
            EXPECT_EQ(d.txtTo->text(), QStringLiteral("Ann"));
            EXPECT_EQ(d.txtAccount->text(), QStringLiteral("SMPP Gateway"));
            EXPECT_EQ(d.lblSendReceiveDateTime->text(), QStringLiteral("Sent On"));
            EXPECT_EQ(d.txtSendReceiveDateTime->text(), QStringLiteral("12/03/2024 23:59:59"));
            EXPECT_EQ(d.lblCharCount->text(), QStringLiteral("(19 chars.)"));
        },
        &shown);
    view.vsfReport->setFocus();
    QTest::keyClick(view.vsfReport, Qt::Key_Return);
    EXPECT_TRUE(shown);
}

TEST_F(ReportViewTest, ACaptionClickSortsAndTheColumnJustSortedReverses)
{
    QOVA_TEST_DATABASE(db);
    open(db);
    frmReportView view(m_program, queries());
    view.show();
    fetch(view);
    QHeaderView *header = view.vsfReport->horizontalHeader();

    clickCaption(view, QStringLiteral("ID"));
    EXPECT_EQ(texts(view, QStringLiteral("ID")).first(), QStringLiteral("1"));
    EXPECT_EQ(texts(view, QStringLiteral("ID")).last(), QStringLiteral("12")); // by number, not text
    const int id = view.model().columnOf(QStringLiteral("ID"));
    EXPECT_EQ(drawnArrow(*header, id), Arrow::Up);
    clickCaption(view, QStringLiteral("ID"));
    EXPECT_EQ(texts(view, QStringLiteral("ID")).first(), QStringLiteral("12"));
    EXPECT_EQ(drawnArrow(*header, id), Arrow::Down);

    // recipients: digits only in numeric order of any length, then names
    clickCaption(view, QStringLiteral("MESSAGE_TO"));
    EXPECT_EQ(view.sort().CurrentSortKey, QStringLiteral("MESSAGE_TO"));
    EXPECT_EQ(header->sortIndicatorSection(), view.model().columnOf(QStringLiteral("MESSAGE_TO")));
    QStringList to = texts(view, QStringLiteral("MESSAGE_TO"));
    to.removeDuplicates();
    EXPECT_EQ(to, (QStringList{QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("5550001"),
                               QStringLiteral("447700900123"), QStringLiteral("447700900124"), QStringLiteral("Ann")}));

    // a refresh starts the sort state afresh
    view.cmdRefresh->click();
    EXPECT_FALSE(view.cmdRefresh->isEnabled());
    fetch(view);
    EXPECT_EQ(view.sort().CurrentSortKey, QStringLiteral("ID"));
    EXPECT_EQ(texts(view, QStringLiteral("ID")).first(), QStringLiteral("12"));
}

TEST_F(ReportViewTest, AnIncomingReportShowsTheTotalAndNeverOffersTheReset)
{
    QOVA_TEST_DATABASE(db);
    open(db);
    frmReportView view(m_program, queries([](ReportCriteria &c) { c.incoming = true; }));
    view.show();
    fetch(view);
    EXPECT_EQ(view.model().columnCount(), 12);
    EXPECT_EQ(view.txtSummary->text(), QStringLiteral("Total : 3"));
    EXPECT_FALSE(view.cmdResetFailedMsgs->isEnabled());
    EXPECT_TRUE(view.cmdExport->isEnabled());
    EXPECT_EQ(texts(view, QStringLiteral("RULESTAT")),
              (QStringList{QStringLiteral("Unprocessed"), QStringLiteral("Failed"), QStringLiteral("Rule Processed")}));

    bool shown = false;
    whenModal<frmMessageDetails>(
        [](frmMessageDetails &d) {
            EXPECT_EQ(d.lblSendReceiveDateTime->text(), QStringLiteral("Received On"));
            EXPECT_EQ(d.txtSendReceiveDateTime->text(), QStringLiteral("06/03/2024 11:00:00"));
            EXPECT_EQ(d.txtFrom->text(), QStringLiteral("5550001"));
            EXPECT_EQ(d.txtAccount->text(), QStringLiteral("GSM Modem"));
        },
        &shown);
    QTableView *grid = view.vsfReport;
    const QRect cell = grid->visualRect(view.model().index(1, view.model().columnOf(QStringLiteral("ID"))));
    doubleClick(grid, cell.center());
    EXPECT_TRUE(shown);

    // below the last row nothing opens
    shown = true;
    whenModal<frmMessageDetails>([](frmMessageDetails &) {}, &shown);
    doubleClick(grid, QPoint(cell.center().x(), grid->viewport()->height() - 3));
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown);
}

TEST_F(ReportViewTest, AFetchWithoutRowsKeepsTheButtonsAndAListingErrorKeepsRefreshOff)
{
    QOVA_TEST_DATABASE(db);
    open(db);
    frmReportView view(m_program, queries());
    view.show();
    fetch(view);
    ASSERT_TRUE(view.cmdExport->isEnabled());

    db.exec(QStringLiteral("DELETE FROM SMS_MESSAGE_POOL"));
    view.cmdRefresh->click();
    fetch(view);
    EXPECT_EQ(view.model().rowCount(), 0);
    EXPECT_EQ(view.txtSummary->text(), summary(0, 0, 0, 0, 0));
    EXPECT_TRUE(view.cmdExport->isEnabled()); // as it was
    EXPECT_TRUE(view.cmdResetFailedMsgs->isEnabled());
    EXPECT_TRUE(view.cmdRefresh->isEnabled());
    EXPECT_FALSE(view.lblDataFetch->isVisible());

    // an export of no rows gives an empty file and the success message
    const QString file = m_home.file(QStringLiteral("empty.csv"));
    view.chooseExportFile = [file] { return file; };
    view.cmdExport->click();
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(QFileInfo(file).size(), 0);
    EXPECT_EQ(m_sink->lastCall().text, QStringLiteral("Report successfully exported to ") + file);
    EXPECT_EQ(m_sink->lastCall().style, MessageSink::Information);

    // a listing that cannot be opened: the fetch error, and no completion
    m_sink->clear();
    m_program.gDBType = QStringLiteral("FOXPRO");
    frmReportView broken(m_program, queries());
    broken.show();
    fetch(broken);
    ASSERT_EQ(m_sink->callCount(), 1);
    EXPECT_EQ(m_sink->lastCall().text, QStringLiteral("Error occurred while fetching data. Sub:tmrFetchData_Timer()"));
    EXPECT_FALSE(broken.cmdRefresh->isEnabled());
    EXPECT_TRUE(m_home.errorLogHolds(
        QStringLiteral("Error occurred while fetching data. Sub:tmrFetchData_Timer()")));
}

TEST_F(ReportViewTest, TheExportReadsBackAsTheGridShowsItInUtf8)
{
    QOVA_TEST_DATABASE(db);
    open(db);
    db.exec(QStringLiteral("UPDATE SMS_MESSAGE_POOL SET MESSAGE_TEXT = ? WHERE ID = 4"),
            {QStringLiteral("Price 5 €, Ω \"q\"")});
    db.exec(QStringLiteral("UPDATE SMS_MESSAGE_POOL SET MESSAGE_TEXT = CONCAT('a', CHAR(10), 'b') WHERE ID = 5"));
    frmReportView view(m_program, queries());
    view.show();
    fetch(view);
    QHeaderView *header = view.vsfReport->horizontalHeader();
    // "Status" before "Id", "Agent ID" dragged to no width, sorted by "To"
    header->moveSection(header->visualIndex(view.model().columnOf(QStringLiteral("MESSAGE_STATUSTEXT"))),
                        header->visualIndex(view.model().columnOf(QStringLiteral("ID"))));
    header->resizeSection(view.model().columnOf(QStringLiteral("AGENT_ID")), 0);
    clickCaption(view, QStringLiteral("MESSAGE_TO"));

    const QString file = m_home.file(QStringLiteral("report.csv"));
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents that must go\r\nline two\r\nline three\r\nfour\r\nfive\r\nsix\r\n7\r\n8\r\n9\r\n"
                  "10\r\n11\r\n12\r\n13\r\n");
    }
    view.chooseExportFile = [file] { return file; };
    view.cmdExport->click();
    EXPECT_EQ(m_sink->lastCall().text, QStringLiteral("Report successfully exported to ") + file);

    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    lines.removeLast();
    ASSERT_EQ(lines.size(), view.model().rowCount());

    QList<int> shown; // the visible columns in their order
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column) && header->sectionSize(column) > 0)
            shown << column;
    }
    EXPECT_EQ(view.model().key(shown.first()), QStringLiteral("MESSAGE_STATUSTEXT"));
    EXPECT_EQ(shown.size(), 14);
    for (int row = 0; row < view.model().rowCount(); ++row) {
        const QStringList fields = lines.at(row).split(u',');
        ASSERT_EQ(fields.size(), shown.size()) << lines.at(row).toStdString();
        for (int i = 0; i < shown.size(); ++i) {
            QString cell = view.model().text(row, shown.at(i));
            cell.replace(u',', u' ').replace(u'\r', u' ').remove(u'\n');
            EXPECT_EQ(fields.at(i), cell) << row << " " << i;
        }
    }
    EXPECT_TRUE(lines.join(u'\n').contains(QStringLiteral("Price 5 €  Ω \"q\"")));
    EXPECT_TRUE(lines.join(u'\n').contains(QStringLiteral(",ab,")));
    EXPECT_TRUE(lines.join(u'\n').contains(QStringLiteral("Line one line  two")));
    EXPECT_TRUE(lines.last().contains(QStringLiteral(",Ann,"))); // the grid's order
}

TEST_F(ReportViewTest, CloseDuringAnExportKeepsTheRowsWrittenSoFar)
{
    QOVA_TEST_DATABASE(db);
    open(db);
    frmReportView view(m_program, queries());
    view.show();
    fetch(view);
    const QString file = m_home.file(QStringLiteral("part.csv"));
    view.chooseExportFile = [file] { return file; };
    QTimer::singleShot(0, &view, [&view] { view.cmdClose->click(); });
    view.cmdExport->click();
    EXPECT_EQ(m_sink->texts(), QStringList{QStringLiteral("Operation cancelled by user!!")});
    EXPECT_FALSE(view.isVisible()); // closed once the export had ended
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_EQ(bytes.count("\r\n"), 1);
    EXPECT_TRUE(bytes.startsWith("12,"));
}

TEST_F(ReportViewTest, TheResetQueuesOnlyRowsThatAreStillFailed)
{
    QOVA_TEST_DATABASE(db);
    open(db, false);
    tenWithThreeFailed(db);
    frmReportView view(m_program, queries());
    view.show();
    fetch(view);
    ASSERT_EQ(view.txtSummary->text(), summary(10, 7, 3, 0, 0));
    ASSERT_TRUE(view.cmdResetFailedMsgs->isEnabled());

    // No changes nothing
    m_sink->enqueueResult(MessageSink::No);
    view.cmdResetFailedMsgs->click();
    EXPECT_EQ(m_sink->lastCall().text, QStringLiteral("Are you sure to reset the failed messages ?"));
    EXPECT_EQ(m_sink->lastCall().style, MessageSink::YesNo);
    EXPECT_TRUE(view.cmdResetFailedMsgs->isEnabled());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE MESSAGE_STATUS = 2")).toInt(), 3);

    // a worker delivered message 5 meanwhile
    db.exec(QStringLiteral("UPDATE SMS_MESSAGE_POOL SET MESSAGE_STATUS = 3 WHERE ID = 5"));
    m_sink->enqueueResult(MessageSink::Yes);
    view.cmdResetFailedMsgs->click();

    EXPECT_EQ(db.scalar(QStringLiteral("SELECT GROUP_CONCAT(ID ORDER BY ID) FROM SMS_MESSAGE_POOL "
                                       "WHERE MESSAGE_STATUS = 0 AND TRY_COUNT = 0")).toString(),
              QStringLiteral("2,9"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT MESSAGE_STATUS FROM SMS_MESSAGE_POOL WHERE ID = 5")).toInt(), 3);
    const QStringList ids = texts(view, QStringLiteral("ID"));
    const QStringList states = texts(view, QStringLiteral("MESSAGE_STATUSTEXT"));
    const QStringList tries = texts(view, QStringLiteral("TRY_COUNT"));
    EXPECT_EQ(states.at(ids.indexOf(QStringLiteral("9"))), QStringLiteral("Unsent"));
    EXPECT_EQ(tries.at(ids.indexOf(QStringLiteral("9"))), QStringLiteral("0"));
    EXPECT_EQ(states.at(ids.indexOf(QStringLiteral("5"))), QStringLiteral("Failed")); // as the grid showed it
    EXPECT_EQ(tries.at(ids.indexOf(QStringLiteral("5"))), QStringLiteral("3"));
    EXPECT_EQ(view.txtSummary->text(), summary(10, 7, 1, 2, 0));
    EXPECT_FALSE(view.cmdResetFailedMsgs->isEnabled());
    EXPECT_FALSE(view.pgrDataFetch->isVisible());
    EXPECT_TRUE(m_home.errorLogHolds(
        QStringLiteral("Reset of failed messages: 1 message(s) had changed state and were not reset.")));
}

TEST_F(ReportViewTest, CloseDuringTheResetAsksAfterEveryRowUntilOk)
{
    QOVA_TEST_DATABASE(db);
    open(db, false);
    tenWithThreeFailed(db);
    frmReportView view(m_program, queries([](ReportCriteria &c) { c.StateOption = 3; }));
    view.show();
    fetch(view);
    ASSERT_EQ(texts(view, QStringLiteral("ID")), (QStringList{"9", "5", "2"}));

    m_sink->enqueueResults({MessageSink::Yes, MessageSink::Cancel, MessageSink::Ok});
    QTimer::singleShot(0, &view, [&view] { view.cmdClose->click(); });
    view.cmdResetFailedMsgs->click();

    const QList<TestMessageSink::Call> calls = m_sink->calls();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls.at(1).text, QStringLiteral("Are you sure to stop the process?"));
    EXPECT_EQ(calls.at(1).style, MessageSink::OkCancel);
    EXPECT_EQ(calls.at(1).title, QStringLiteral("QOVAMessageReport"));
    EXPECT_EQ(calls.at(2).text, QStringLiteral("Are you sure to stop the process?"));
    // Cancel went on with the next row, OK stopped before the last
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT GROUP_CONCAT(ID ORDER BY ID) FROM SMS_MESSAGE_POOL "
                                       "WHERE MESSAGE_STATUS = 0")).toString(),
              QStringLiteral("5,9"));
    EXPECT_FALSE(view.isVisible());
}

TEST_F(ReportViewTest, ScreenshotsOfTheThreeWindows)
{
    QOVA_TEST_DATABASE(db);
    open(db);
    frmReport criteria(m_program);
    criteria.show();
    // The old-message filter of the console is a frmReport too; its picture
    // keeps the plain name.
    EXPECT_FALSE(saveScreenshot(criteria, QStringLiteral("QOVAMessageReport-frmReport")).isEmpty());

    frmReportView view(m_program, queries());
    view.show();
    fetch(view);
    EXPECT_FALSE(saveScreenshot(view, QStringLiteral("frmReportView")).isEmpty());

    MessageDetails details = MessageDetails::fromRow(
        [&view](const QString &key) { return view.model().text(0, view.model().columnOf(key)); }, false);
    frmMessageDetails window(details, &view);
    window.show();
    EXPECT_FALSE(saveScreenshot(window, QStringLiteral("frmMessageDetails")).isEmpty());
}

TEST_F(ReportViewTest, AResetCommandThatCouldNotBePreparedFailsTheRunAtItsFirstFailedRow)
{
    QOVA_TEST_DATABASE(db);
    open(db);
    const QString reachable = m_program.gDBString;
    m_program.gDBString = QStringLiteral("Driver={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;DATABASE=none;UID=u;"
                                         "PWD=x;PORT=1;OPTION=3");
    frmReportView view(m_program, queries());
    EXPECT_EQ(m_sink->texts(),
              QStringList{QStringLiteral("Error occurred while Initialising ADO command. Sub:InitAdoCommands()")});
    m_program.gDBString = reachable; // the window goes on loading and fetching
    view.show();
    fetch(view);
    ASSERT_TRUE(view.cmdResetFailedMsgs->isEnabled());
    const QString before = view.txtSummary->text();

    m_sink->clear();
    m_sink->enqueueResult(MessageSink::Yes);
    view.cmdResetFailedMsgs->click();
    EXPECT_EQ(m_sink->lastCall().text,
              QStringLiteral("Error occurred while resetting failed messages. Sub:cmdResetFailedMsgs_Click()"));
    EXPECT_TRUE(view.cmdResetFailedMsgs->isEnabled());
    EXPECT_EQ(view.txtSummary->text(), before);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE MESSAGE_STATUS = 2")).toInt(), 2);
}

TEST_F(ReportViewTest, ASortAndARefreshPressedDuringAnExportLeaveTheFileAsTheGridWasAtItsStart)
{
    QOVA_TEST_DATABASE(db);
    open(db, false);
    // 5,000 rows whose numbers, sorted, come in another order than their ids
    db.exec(QStringLiteral("INSERT INTO SMS_USERS (ID, NAME, FULLNAME, DELETED) VALUES (1, 'admin', 'Administrator', 0)"));
    db.exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (ID, NAME, TYPE, DELETED) VALUES (3, 'SMPP Gateway', 'S', 0)"));
    db.exec(QStringLiteral("INSERT INTO SMS_MESSAGE_POOL (ACCOUNT_ID, USER_ID, MESSAGE_TO, MESSAGE_TEXT, "
                           "CREATE_DATE, CREATE_TIME, MESSAGE_STATUS, TRY_COUNT) "
                           "SELECT 3, 1, CONCAT('4477', LPAD(MOD(seq * 7919, 5000), 6, '0')), CONCAT('row ', seq), "
                           "'20240305', '10:00:00', 3, 1 FROM seq_1_to_5000"));
    frmReportView view(m_program, queries());
    view.show();
    fetch(view);
    ASSERT_EQ(view.model().rowCount(), 5000);
    const QStringList atStart = gridLines(view);
    const QString file = m_home.file(QStringLiteral("big.csv"));
    view.chooseExportFile = [file] { return file; };

    bool heldMidway = false;
    whenProgressReaches(view, 2500, [&] {
        heldMidway = !view.cmdRefresh->isEnabled() && !view.cmdExport->isEnabled()
            && !view.cmdResetFailedMsgs->isEnabled();
        EXPECT_FALSE(saveScreenshot(view, QStringLiteral("frmReportView-exporting")).isEmpty());
        clickCaption(view, QStringLiteral("MESSAGE_TO"));
        view.cmdRefresh->click();
    });
    view.cmdExport->click();

    EXPECT_TRUE(heldMidway);
    EXPECT_EQ(m_sink->texts(), QStringList{QStringLiteral("Report successfully exported to ") + file});
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(written.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.takeLast(), QString());
    ASSERT_EQ(lines.size(), atStart.size());
    EXPECT_TRUE(lines == atStart);
    EXPECT_EQ(gridLines(view), atStart); // the click came while the grid was held

    // afterwards the grid sorts and refreshes again
    EXPECT_TRUE(view.cmdRefresh->isEnabled());
    EXPECT_TRUE(view.cmdExport->isEnabled());
    clickCaption(view, QStringLiteral("MESSAGE_TO"));
    EXPECT_EQ(view.sort().CurrentSortKey, QStringLiteral("MESSAGE_TO"));
    EXPECT_NE(gridLines(view), atStart);
}

TEST_F(ReportViewTest, ASortPressedDuringTheResetSkipsNoFailedRow)
{
    QOVA_TEST_DATABASE(db);
    open(db, false);
    tenWithThreeFailed(db);
    frmReportView view(m_program, queries());
    view.show();
    fetch(view);
    ASSERT_EQ(texts(view, QStringLiteral("ID")).first(), QStringLiteral("10"));

    // after ids 10 to 5, an ascending sort would put 7 to 10 where 4 to 1 stood
    bool heldMidway = false;
    whenProgressReaches(view, 6, [&] {
        heldMidway = !view.cmdRefresh->isEnabled() && !view.cmdExport->isEnabled()
            && !view.cmdResetFailedMsgs->isEnabled();
        clickCaption(view, QStringLiteral("ID"));
        view.cmdRefresh->click();
    });
    m_sink->enqueueResult(MessageSink::Yes);
    view.cmdResetFailedMsgs->click();

    EXPECT_TRUE(heldMidway);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT GROUP_CONCAT(ID ORDER BY ID) FROM SMS_MESSAGE_POOL "
                                       "WHERE MESSAGE_STATUS = 0 AND TRY_COUNT = 0")).toString(),
              QStringLiteral("2,5,9"));
    EXPECT_EQ(view.txtSummary->text(), summary(10, 7, 0, 3, 0));
    EXPECT_EQ(texts(view, QStringLiteral("ID")).first(), QStringLiteral("10"));
    EXPECT_FALSE(view.cmdResetFailedMsgs->isEnabled()); // as every run that got past the question ends
    EXPECT_TRUE(view.cmdRefresh->isEnabled());
    EXPECT_TRUE(view.cmdExport->isEnabled());
    EXPECT_FALSE(view.tmrFetchData->isActive());
}
