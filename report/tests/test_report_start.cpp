#include "ReportFixture.h"

#include "platform/sink/TestMessageSink.h"
#include "report/ReportStart.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class ReportStartTest : public ::testing::Test
{
protected:
    void SetUp() override { MessageSink::setInstance(m_sink); }
    void TearDown() override { MessageSink::setInstance(nullptr); }

    std::shared_ptr<TestMessageSink> m_sink = std::make_shared<TestMessageSink>();
    ReportHome m_home;
};

QStringList unstamped(QStringList lines)
{
    static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d "));
    for (QString &line : lines)
        line.remove(stamp);
    return lines;
}

} // namespace

TEST_F(ReportStartTest, WithoutAConnectionStringItEndsSilentlyAfterItsTwoLines)
{
    m_home.writeServerKey(QStringLiteral("   "), QStringLiteral("mysql"));
    ReportProgram program;
    EXPECT_EQ(ReportStart::run(program), ReportStart::Outcome::EndSilently);
    EXPECT_EQ(m_sink->callCount(), 0);
    EXPECT_EQ(program.gLogFile, m_home.file(QStringLiteral("QOVAMessageReport.log")));
    EXPECT_EQ(program.gDBType, QStringLiteral("MYSQL"));
    EXPECT_EQ(unstamped(m_home.lines(QStringLiteral("QOVAMessageReport.log"))),
              (QStringList{QStringLiteral("Reading Notification Server registry settings..."),
                           QStringLiteral("Notification Server registry settings complete")}));
    EXPECT_FALSE(program.gBaseData);
}

TEST_F(ReportStartTest, ADatabaseThatCannotBeOpenedIsLoggedAndToldAndNoWindowShows)
{
    m_home.writeServerKey(QStringLiteral("Driver={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;DATABASE=none;UID=u;"
                                         "PWD=Secret99;PORT=1;OPTION=3"),
                          QStringLiteral("MYSQL"));
    ReportProgram program;
    EXPECT_EQ(ReportStart::run(program), ReportStart::Outcome::Failed);
    const QString text = QStringLiteral(
        "The Notification Server database could not be opened. Please see the log for details.");
    ASSERT_EQ(m_sink->callCount(), 1);
    EXPECT_EQ(m_sink->lastCall().text, text);
    EXPECT_EQ(m_sink->lastCall().style, MessageSink::Critical);

    const QStringList block = unstamped(m_home.lines(QStringLiteral("QOVAMessageReport[01].log")));
    ASSERT_GE(block.size(), 5);
    EXPECT_EQ(block.at(1), QStringLiteral("ERROR"));
    EXPECT_EQ(block.at(3), text);
    EXPECT_TRUE(block.at(5).startsWith(QStringLiteral("Error Description : "))) << block.at(5).toStdString();
    EXPECT_FALSE(block.join(u'\n').contains(QStringLiteral("Secret99")));
    EXPECT_EQ(m_home.lines(QStringLiteral("QOVAMessageReport.log")).size(), 2);
}

TEST_F(ReportStartTest, ALogThatCannotBeWrittenStopsTheStart)
{
    qputenv("QOVA_HOME", m_home.file(QStringLiteral("missing/folder")).toUtf8());
    ReportProgram program;
    EXPECT_EQ(ReportStart::run(program), ReportStart::Outcome::Failed);
    ASSERT_EQ(m_sink->callCount(), 1);
    EXPECT_TRUE(m_sink->lastCall().text.contains(QStringLiteral("could not be written")));
}

TEST_F(ReportStartTest, AnOpenDatabaseLeadsToTheWindow)
{
    QOVA_TEST_DATABASE(db);
    m_home.writeServerKey(db.connectionString(), QStringLiteral("MYSQL"));
    ReportProgram program;
    ASSERT_EQ(ReportStart::run(program), ReportStart::Outcome::ShowWindow);
    ASSERT_TRUE(program.gBaseData);
    EXPECT_EQ(program.gDBString, db.connectionString());
    EXPECT_EQ(m_sink->callCount(), 0);
}

TEST_F(ReportStartTest, TheProgramWithoutAConnectionStringExitsWithStatusZeroAndNoWindow)
{
    QProcess report;
    report.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/QOVAMessageReport"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    report.setProcessEnvironment(env); // QOVA_HOME and QOVA_REGISTRY at the test's folder
    report.start();
    ASSERT_TRUE(report.waitForFinished(60000)) << report.errorString().toStdString();
    EXPECT_EQ(report.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(report.exitCode(), 0);
    EXPECT_EQ(unstamped(m_home.lines(QStringLiteral("QOVAMessageReport.log"))),
              (QStringList{QStringLiteral("Reading Notification Server registry settings..."),
                           QStringLiteral("Notification Server registry settings complete")}));
}
