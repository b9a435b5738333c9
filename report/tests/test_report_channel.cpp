#include "ReportFixture.h"

#include "common/ReportInstance.h"
#include "report/ReportChannel.h"

#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ReportChannelTest, RaiseToARunningReportIsAnsweredAfterTheWindowCameUp)
{
    QTemporaryDir folder;
    QStringList log;
    int raised = 0;
    ReportChannel channel(folder.path(), [&] { ++raised; }, [&](const QString &line) { log << line; });
    ASSERT_TRUE(channel.isListening()) << log.join(u'\n').toStdString();
    EXPECT_EQ(channel.serverName(), ReportInstance::serverName(folder.path()));

    EXPECT_TRUE(raiseFromAnotherThread(folder.path()));
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(log.isEmpty());
}

TEST(ReportChannelTest, NoReportRunningMeansNoRaise)
{
    QTemporaryDir folder;
    EXPECT_FALSE(ReportInstance::raiseRunning(folder.path()));
}

TEST(ReportChannelTest, ASecondReportRunsWithoutTheChannelAndSaysSo)
{
    QTemporaryDir folder;
    int firstRaised = 0;
    ReportChannel first(folder.path(), [&] { ++firstRaised; }, [](const QString &) {});
    ASSERT_TRUE(first.isListening());

    QStringList log;
    ReportChannel second(folder.path(), [] { FAIL() << "the second copy was raised"; },
                         [&](const QString &line) { log << line; });
    EXPECT_FALSE(second.isListening());
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.first().contains(QStringLiteral("runs without the raise channel")));

    EXPECT_TRUE(raiseFromAnotherThread(folder.path()));
    EXPECT_EQ(firstRaised, 1);
}

TEST(ReportChannelTest, ASocketLeftByAKilledCopyDoesNotBlockTheNextStart)
{
    QTemporaryDir folder;
    const QString name = ReportInstance::serverName(folder.path());
    {
        // a listener that dies without removing its socket file: close()
        // removes the file, so it is moved aside over the close
        QLocalServer dead;
        dead.setSocketOptions(QLocalServer::UserAccessOption);
        ASSERT_TRUE(dead.listen(name));
        const QString file = dead.fullServerName();
        QFile::rename(file, file + QStringLiteral(".moved"));
        dead.close();
        QFile::rename(file + QStringLiteral(".moved"), file);
        ASSERT_TRUE(QFile::exists(file));
    }
    QStringList log;
    ReportChannel channel(folder.path(), [] {}, [&](const QString &line) { log << line; });
    EXPECT_TRUE(channel.isListening()) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(raiseFromAnotherThread(folder.path()));
}
