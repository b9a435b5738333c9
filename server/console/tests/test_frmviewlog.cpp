#include "../../runtime/tests/RuntimeFixture.h"

#include "common/LogFileNames.h"
#include "server/console/clsData.h"
#include "server/console/frmViewLog.h"
#include "server/runtime/Service.h"
#include "testing/Screenshot.h"
#include "testing/db/TestDatabase.h"
#include "util/RotatingLog.h"
#include "workers/common/ConnectionLog.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextCursor>
#include <QTreeWidget>

namespace {

// The viewer over a fixture database, in a program folder of its own.
class ViewLogTest : public RuntimeFixture
{
protected:
    void SetUp() override
    {
        RuntimeFixture::SetUp();
        RuntimeState::instance().Headless = true;
    }

    void useDatabase(const TestDatabase &db)
    {
        auto data = std::make_shared<clsData>(db.connectionString(), QStringLiteral("MYSQL"));
        ASSERT_TRUE(data->isOpen()) << data->openError().toStdString();
        RuntimeState::instance().BaseData = data;
    }

    template <typename T>
    static T *control(frmViewLog &w, const char *name)
    {
        T *found = w.findChild<T *>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    static void click(frmViewLog &w, const char *name) { control<QAbstractButton>(w, name)->click(); }
    static QString label(frmViewLog &w, const char *name) { return control<QLabel>(w, name)->text(); }
    static QString shown(frmViewLog &w) { return control<QPlainTextEdit>(w, "rtfLogFile")->toPlainText(); }
    static QStringList listed(frmViewLog &w, int column = 0)
    {
        QStringList out;
        auto *list = control<QTreeWidget>(w, "lvwItems");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(column);
        return out;
    }
    QString home(const QString &name) const { return m_home.path() + u'/' + name; }
};

// Lines as the text box shows them, without their date and time.
QStringList unstamped(const QString &text)
{
    static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d "));
    QStringList lines = text.split(u'\n');
    for (QString &line : lines)
        line.remove(stamp);
    return lines;
}

} // namespace

TEST_F(ViewLogTest, AWorkersRealLogIsShownAndRefreshedAfterAChangeOfKind)
{
    QOVA_TEST_DATABASE(db);
    db.exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (ID, NAME, TYPE, DELETED) VALUES "
                           "(1, 'SMPP Gateway', 'S', 0), (2, '../modem', 'P', 0), (3, 'Old', 'S', 1)"));
    useDatabase(db);

    // The worker's own writer, an older part from a rollover, and the server log.
    const ConnectionLog gateway(QStringLiteral("SMPP Gateway"));
    QFile archive(RotatingLog::partFileName(gateway.fileName(), 2));
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
    archive.write("2026-12-28 23:59:58 Enquire link sent\r\n");
    archive.close();
    gateway.write(QStringLiteral("Connecting to 127.0.0.1:2775..."));
    gateway.write(QStringLiteral("Bind transceiver successful"));
    gateway.write(QStringLiteral("Message 17 submitted, SMSC id 0A1B2C"));
    gateway.writeErrorBlock(ErrorRecord{10054, QStringLiteral("The connection was reset by the peer"), 104, {}},
                            QStringLiteral("Error occured while reading from the socket."));
    gateway.write(QStringLiteral("Reconnecting in 30 seconds"));
    ConnectionLog(QStringLiteral("../modem")).write(QStringLiteral("Modem found on /dev/ttyUSB0"));
    Service::LogLine(QStringLiteral(" Server started"));

    frmViewLog w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Log Viewer"));
    EXPECT_TRUE(control<QRadioButton>(w, "optServer")->isChecked());
    EXPECT_FALSE(control<QTreeWidget>(w, "lvwItems")->isEnabled());
    EXPECT_EQ(label(w, "lblFilePath"), QString());

    click(w, "optConnections");
    auto *list = control<QTreeWidget>(w, "lvwItems");
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Available Accounts"));
    EXPECT_EQ(listed(w), (QStringList{QStringLiteral("SMPP Gateway"), QStringLiteral("../modem")}));
    EXPECT_EQ(listed(w, 1), (QStringList{QStringLiteral("S"), QStringLiteral("P")}));
    EXPECT_TRUE(list->isColumnHidden(1));
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0));

    click(w, "cmdDisplay");
    EXPECT_EQ(w.currentPath(), ConnectionLog::path(QStringLiteral("SMPP Gateway")));
    EXPECT_EQ(label(w, "lblFilePath"),
              home(QStringLiteral("SMPP Gateway[02].LOG")) + QStringLiteral(", SMPP Gateway[01].LOG"));
    const qint64 bytes = QFileInfo(RotatingLog::partFileName(gateway.fileName(), 1)).size() + 39;
    EXPECT_EQ(label(w, "lblFileSize"), LogFiles::sizeText(bytes));
    const QStringList lines = unstamped(shown(w));
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines.mid(0, 4), (QStringList{QStringLiteral("Enquire link sent"),
                                            QStringLiteral("Connecting to 127.0.0.1:2775..."),
                                            QStringLiteral("Bind transceiver successful"),
                                            QStringLiteral("Message 17 submitted, SMSC id 0A1B2C")}));
    EXPECT_TRUE(lines.contains(QStringLiteral("Error occured while reading from the socket.")));
    auto *text = control<QPlainTextEdit>(w, "rtfLogFile");
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(text->textCursor().position(), 0);
    saveScreenshot(w, QStringLiteral("frmViewLog"));

    // A name with "../" is read where its writer put it, inside the folder.
    list->setCurrentItem(list->topLevelItem(1));
    click(w, "cmdDisplay");
    EXPECT_EQ(label(w, "lblFilePath"), home(QStringLiteral(".._modem[01].LOG")));
    EXPECT_EQ(unstamped(shown(w)).first(), QStringLiteral("Modem found on /dev/ttyUSB0"));
    // No entry selected: the window keeps what it shows, but no file is current.
    list->clearSelection();
    click(w, "cmdDisplay");
    EXPECT_EQ(label(w, "lblFilePath"), home(QStringLiteral(".._modem[01].LOG")));
    EXPECT_EQ(w.currentPath(), QString());

    // Another kind clears the window but keeps the file for Refresh.
    click(w, "optServer");
    click(w, "cmdDisplay");
    click(w, "optJobs");
    EXPECT_EQ(label(w, "lblFilePath"), QString());
    EXPECT_EQ(shown(w), QString());
    Service::LogLine(QStringLiteral(" Newest line"));
    click(w, "cmdRefresh");
    EXPECT_EQ(label(w, "lblFilePath"), RotatingLog::partFileName(RuntimeState::instance().ServerLogFile, 1));
    EXPECT_EQ(unstamped(shown(w)).mid(0, 2), (QStringList{QStringLiteral("Server started"), QStringLiteral("Newest line")}));
    EXPECT_EQ(text->textCursor().position(), text->document()->characterCount() - 1);
}

TEST_F(ViewLogTest, ProcessorAndJobListsNameTheWritersFiles)
{
    QOVA_TEST_DATABASE(db);
    db.exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (ID, NAME, TYPE, DELETED, BIND_MODE) VALUES (1, 'Out', 'S', 0, 'Transmitter')"));
    db.exec(QStringLiteral("INSERT INTO SMS_SERVICE (ID, NAME, TYPE, DELETED) VALUES (3, 'Remote Command', 'I', 0), (4, NULL, 'I', 0)"));
    db.exec(QStringLiteral("INSERT INTO SMS_JOBS (ID, NAME, TYPE, OUT_ACCOUNT_ID) VALUES "
                           "(7, 'ERP Alerts', 1, 1), (8, 'a/b', 2, 1)"));
    useDatabase(db);
    RotatingLog(LogFileNames::keywordProcessorLogPath(QString(), QStringLiteral("4"))).write(QStringLiteral("Manager ready"));
    RotatingLog(LogFileNames::jobLogPath(QStringLiteral("a/b"), QStringLiteral("8"))).write(QStringLiteral("Reading job settings..."));

    frmViewLog w;
    w.show();
    click(w, "optKeywordProcessors");
    auto *list = control<QTreeWidget>(w, "lvwItems");
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Available Agent Services"));
    EXPECT_EQ(list->columnCount(), 1);
    EXPECT_EQ(listed(w), (QStringList{QStringLiteral("Remote Command"), QString()}));
    list->setCurrentItem(list->topLevelItem(1));
    click(w, "cmdDisplay");
    EXPECT_EQ(label(w, "lblFilePath"), home(QStringLiteral("Service4[01].log")));
    EXPECT_EQ(shown(w), QStringLiteral("Manager ready\n"));

    click(w, "optJobs");
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Jobs"));
    EXPECT_EQ(listed(w), (QStringList{QStringLiteral("ERP Alerts"), QStringLiteral("a/b")}));
    EXPECT_EQ(listed(w, 1), (QStringList{QStringLiteral("DB Fetch"), QStringLiteral("Text Fetch")}));
    list->setCurrentItem(list->topLevelItem(1));
    click(w, "cmdDisplay");
    EXPECT_EQ(label(w, "lblFilePath"), home(QStringLiteral("a_b[01].log")));
    EXPECT_EQ(shown(w), QStringLiteral("Reading job settings...\n"));
}

TEST_F(ViewLogTest, EmptyListsMissingAndUnreadableLogs)
{
    QOVA_TEST_DATABASE(db);
    useDatabase(db);
    frmViewLog w;
    w.show();

    // Enter is Display; then no connections: Display does nothing, and leaves
    // no file for Refresh.
    Service::LogLine(QStringLiteral(" Server started"));
    QTest::keyClick(&w, Qt::Key_Return);
    EXPECT_EQ(label(w, "lblFilePath"), RotatingLog::partFileName(RuntimeState::instance().ServerLogFile, 1));
    click(w, "optConnections");
    EXPECT_TRUE(listed(w).isEmpty());
    click(w, "cmdDisplay");
    click(w, "cmdRefresh");
    EXPECT_EQ(label(w, "lblFilePath"), QString());
    EXPECT_EQ(label(w, "lblFileSize"), QString());
    EXPECT_EQ(w.currentPath(), QString());

    // Neither part: nothing to show and nothing logged.
    const QStringList before = logLines();
    click(w, "optImport");
    click(w, "cmdDisplay");
    EXPECT_EQ(label(w, "lblFilePath"), RotatingLog::partFileName(LogFileNames::importLogPath(), 1))
        << "the part its writer creates next";
    EXPECT_EQ(label(w, "lblFileSize"), QStringLiteral("0.0 Bytes"));
    EXPECT_EQ(shown(w), QString());
    EXPECT_EQ(logLines(), before);

    // A part that cannot be read: an error block, no box, an empty text.
    ASSERT_TRUE(QDir().mkdir(home(QStringLiteral("Export[02].log"))));
    RotatingLog(LogFileNames::exportLogPath()).write(QStringLiteral("Exported 3 contacts"));
    click(w, "optExport");
    click(w, "cmdDisplay");
    EXPECT_EQ(label(w, "lblFileSize"), QStringLiteral("21.0 Bytes"));
    EXPECT_EQ(label(w, "lblFilePath"), RotatingLog::partFileName(LogFileNames::exportLogPath(), 1));
    EXPECT_EQ(shown(w), QString());
    const QString stars = u' ' + QString(50, u'*');
    EXPECT_TRUE(inOrder({stars, QStringLiteral(" ERROR"), stars,
                         QStringLiteral(" Error reading log file : ") + LogFileNames::exportLogPath()}));
    EXPECT_EQ(m_sink->callCount(), 0);

    // Without the data access the list cannot be filled: logged, the window goes on.
    RuntimeState::instance().BaseData.reset();
    click(w, "optJobs");
    EXPECT_TRUE(logText().contains(QStringLiteral("Error occured. Sub: optLog_Click, Module: frmViewLog")));
    EXPECT_TRUE(listed(w).isEmpty());

    QTest::keyClick(&w, Qt::Key_Escape); // Close is the cancel button
    EXPECT_FALSE(w.isVisible());
}

TEST_F(ViewLogTest, ResetAsksThenEmptiesTheExistingPartsOrEndsSilently)
{
    frmViewLog w;
    w.show();
    click(w, "cmdReset"); // nothing displayed yet: no question
    EXPECT_EQ(m_sink->callCount(), 0);

    Service::LogLine(QStringLiteral(" Server started"));
    click(w, "cmdDisplay");
    const QString path = RuntimeState::instance().ServerLogFile;
    const QString question = QStringLiteral("Are you sure you want to reset the log ") + path + u'?';
    const QString live = RotatingLog::partFileName(path, 1);

    m_sink->enqueueResult(MessageSink::No);
    click(w, "cmdReset");
    EXPECT_EQ(m_sink->lastCall().text, question);
    EXPECT_EQ(m_sink->lastCall().style, MessageSink::YesNo);
    EXPECT_GT(QFileInfo(live).size(), 0);
    EXPECT_NE(shown(w), QString());

    m_sink->enqueueResult(MessageSink::Yes);
    click(w, "cmdReset");
    EXPECT_EQ(QFileInfo(live).size(), 0);
    EXPECT_FALSE(QFileInfo::exists(RotatingLog::partFileName(path, 2)));
    EXPECT_EQ(shown(w), QString());
    EXPECT_EQ(label(w, "lblFileSize"), QStringLiteral("0.0 Bytes"));
    EXPECT_EQ(label(w, "lblFilePath"), live);

    // A part that cannot be emptied: nothing changes and nothing is said.
    ASSERT_TRUE(QDir().mkdir(home(QStringLiteral("Import[02].log"))));
    RotatingLog(LogFileNames::importLogPath()).write(QStringLiteral("Imported 2 contacts"));
    click(w, "optImport");
    click(w, "cmdDisplay");
    const QString sizeBefore = label(w, "lblFileSize");
    const QStringList logBefore = logLines();
    m_sink->clear();
    m_sink->enqueueResult(MessageSink::Yes);
    click(w, "cmdReset");
    EXPECT_EQ(m_sink->callCount(), 1);
    EXPECT_EQ(label(w, "lblFileSize"), sizeBefore);
    EXPECT_EQ(logLines(), logBefore);
}
