#include "JobFixture.h"

#include "server/config/JobEditorState.h"
#include "server/config/JobRepository.h"
#include "server/config/MappingModel.h"
#include "server/config/SourceCatalog.h"
#include "server/config/SourceConnectionStrings.h"
#include "server/runtime/ComponentBridges.h"
#include "server/runtime/ComponentObject.h"
#include "server/runtime/RunningComponents.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Jobs saved by the editor's save path, started on the real data fetching agent.
class JobContractTest : public JobFixture
{
protected:
    void SetUp() override
    {
        JobFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ComponentBridges::install();
        db().exec(QStringLiteral("UPDATE SMS_ACCOUNT SET DATAPOLL_INTERVAL = 10, MAX_MESSAGES = 10, SOURCE_ADDR = "
                                 "'SRC', DEST_ADDR_TON = 1, DEST_ADDR_NPI = 1 WHERE ID = ?"),
                  {sender});
    }

    JobEditorState common(const QString &name)
    {
        JobEditorState s;
        s.jobName = name;
        s.accountKey = QStringLiteral("AC") + QString::number(sender);
        s.interval = QStringLiteral("1");
        return s;
    }

    // Starts the saved job; true when the agent queued `rows` messages.
    bool runs(qint32 jobId, int rows)
    {
        std::shared_ptr<ComponentObject> job = RunningComponents::instance().createComponent(
            QString::fromLatin1(RunningComponents::JobProgram), QString::fromLatin1(RunningComponents::JobProgID));
        if (!job) {
            ADD_FAILURE() << "no data fetching agent";
            return false;
        }
        EXPECT_EQ(RunningComponents::startJob(*job, jobId), 1) << logLines().join(u'\n').toStdString();
        EXPECT_EQ(scalar(QStringLiteral("SELECT STATE FROM SMS_JOBS WHERE ID = ?"), {jobId}).toInt(), 1);
        const bool queued = QTest::qWaitFor(
            [&] { return scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL")).toInt() >= rows; }, 20000);
        RunningComponents::stopJob(*job);
        return queued;
    }
};

} // namespace

TEST_F(JobContractTest, ASavedDatabaseJobStartsAndQueuesItsSourceRow)
{
    source->exec(QStringLiteral("INSERT INTO OUTBOX (MOBILE, BODY) VALUES ('+4915112345678', 'Hello')"));
    MappingModel grid;
    grid.setPoolColumns(SourceCatalog::poolColumns(db().connectionString(), QStringLiteral("MYSQL")));
    JobEditorState s = common(QStringLiteral("Outbox"));
    ASSERT_TRUE(SourceConnectionStrings::TestSourceConnection(s, QStringLiteral("MYSQL"), source->host(),
                                                              source->name(), source->user(), source->password(),
                                                              false, QString::number(source->port())));
    grid.setSourceColumns({QStringLiteral("MOBILE,varchar(20)"), QStringLiteral("BODY,varchar(160)"), QString()});
    for (int row = 0; row < grid.rowCount(); ++row) {
        if (grid.text(row, 0) == QLatin1String("MESSAGE_TO"))
            grid.setSource(row, QStringLiteral("MOBILE"));
        if (grid.text(row, 0) == QLatin1String("MESSAGE_TEXT"))
            grid.setSource(row, QStringLiteral("BODY"));
    }
    s.tableName = QStringLiteral("OUTBOX");
    s.statusColumn = QStringLiteral("FETCHED");
    s.idColumn = QStringLiteral("ID");
    s.mapping = grid.mappingRows();
    const qint32 id = JobRepository(db().connectionString()).save(s).id;

    ASSERT_TRUE(runs(id, 1));
    EXPECT_EQ(scalar(QStringLiteral("SELECT MESSAGE_TEXT FROM SMS_MESSAGE_POOL")).toString(), QStringLiteral("Hello"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return source->scalar(QStringLiteral("SELECT FETCHED FROM OUTBOX")).toInt() == 1; }, 20000));
}

TEST_F(JobContractTest, ASavedTextJobStartsAndQueuesItsFile)
{
    QTemporaryDir folders;
    QDir root(folders.path());
    for (const char *f : {"in", "sent", "bad"})
        ASSERT_TRUE(root.mkdir(QString::fromLatin1(f)));
    QFile file(root.filePath(QStringLiteral("in/a.msg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("to=+4915112345678\r\nmessage=From a file\r\n");
    file.close();
    JobEditorState s = common(QStringLiteral("Files"));
    s.fetchType = JobEditorState::TextFiles;
    s.unsent = root.filePath(QStringLiteral("in"));
    s.sent = root.filePath(QStringLiteral("sent"));
    s.error = root.filePath(QStringLiteral("bad"));
    s.allFiles = false;
    s.extension = QStringLiteral("msg");
    const qint32 id = JobRepository(db().connectionString()).save(s).id;

    ASSERT_TRUE(runs(id, 1));
    EXPECT_EQ(scalar(QStringLiteral("SELECT MESSAGE_TEXT FROM SMS_MESSAGE_POOL")).toString(),
              QStringLiteral("From a file"));
}
