// The report program after the server went away: a real restart of a
// MariaDB server of the test's own, and a real idle drop through a short
// wait_timeout, with the program and its result window open throughout.

#include "ReportWindowTest.h"

#include "platform/db/ReconnectingConnection.h"
#include "report/ReportStart.h"
#include "testing/db/OutageServer.h"

#include <QPushButton>

namespace {

using Outage = OutageServer::Outage;

int linesContaining(const QStringList &lines, const QString &text)
{
    int n = 0;
    for (const QString &line : lines)
        n += line.contains(text) ? 1 : 0;
    return n;
}

} // namespace

using ReportOutageTest = ReportWindowTest;

TEST_F(ReportOutageTest, TheListsTheResultAndTheResetWorkAfterARestartAndAnIdleDrop)
{
    QOVA_OUTAGE_SERVER(server);
    TestDatabase &db = server.db();
    fillReportFixture(db);
    m_home.writeServerKey(db.connectionString(), QStringLiteral("MYSQL"));
    m_program.gDBType = QStringLiteral("MYSQL"); // the dialect of queries()

    int nextId = 100;
    for (const Outage outage : {Outage::Restart, Outage::IdleDrop}) {
        SCOPED_TRACE(OutageServer::name(outage));
        db.exec(QStringLiteral("UPDATE SMS_MESSAGE_POOL SET MESSAGE_STATUS = 2 WHERE ID = 12"));
        ReportProgram program;
        std::unique_ptr<frmReportView> view;
        server.opening(outage, [&] {
            ASSERT_EQ(ReportStart::run(program), ReportStart::Outcome::ShowWindow);
            view = std::make_unique<frmReportView>(program, queries());
        });
        ASSERT_TRUE(view);
        view->show();
        fetch(*view);
        const int before = view->model().rowCount();
        ASSERT_TRUE(view->cmdResetFailedMsgs->isEnabled());

        ASSERT_TRUE(server.bringAbout(outage)) << server.errorString().toStdString();
        db.exec(QStringLiteral("INSERT INTO SMS_MESSAGE_POOL (ID, ACCOUNT_ID, USER_ID, MESSAGE_TO, MESSAGE_TEXT, "
                               "CREATE_DATE, CREATE_TIME, MESSAGE_STATUS, TRY_COUNT) VALUES (?, 3, 1, '447700900999', "
                               "'late', '20240305', '10:00:00', 3, 1)"),
                {nextId++});

        // the program's own lists
        const std::optional<DbResultSet> users = program.gBaseData->GetUserData();
        ASSERT_TRUE(users);
        EXPECT_EQ(users->recordCount(), 2);

        // the failed row of the grid, reset on the connection kept since the window opened
        m_sink->enqueueResult(MessageSink::Yes);
        view->cmdResetFailedMsgs->click();
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT MESSAGE_STATUS FROM SMS_MESSAGE_POOL WHERE ID = 12")).toInt(), 0);
        EXPECT_FALSE(view->cmdResetFailedMsgs->isEnabled()); // the run ended, not failed

        view->cmdRefresh->click();
        fetch(*view);
        EXPECT_EQ(view->model().rowCount(), before + 1);

        const QStringList log = m_home.lines(QStringLiteral("QOVAMessageReport[01].log"));
        // the program's data access and the reset's connection, each once
        EXPECT_EQ(linesContaining(log, ReconnectingConnection::lostLine(QString()).trimmed()), 2) << log.join(u'\n').toStdString();
        EXPECT_EQ(linesContaining(log, ReconnectingConnection::backLine()), 2) << log.join(u'\n').toStdString();
        EXPECT_FALSE(log.join(u'\n').contains(QStringLiteral("Error occurred"))) << log.join(u'\n').toStdString();
        EXPECT_EQ(m_sink->texts(), QStringList{QStringLiteral("Are you sure to reset the failed messages ?")});
        m_sink->clear();
        view.reset();
        QFile::remove(m_home.file(QStringLiteral("QOVAMessageReport[01].log")));
    }
}
