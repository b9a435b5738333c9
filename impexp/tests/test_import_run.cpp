#include "ImpExpDb.h"

#include "impexp/ImportRunner.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace {

using namespace impexp;
using namespace ImpExpDb;

PreviewRow row(int line, const QStringList &fields)
{
    return {QStringLiteral("CN%1").arg(line), fields};
}

// The log with its dates replaced by "<now>".
QStringList logLines(const QString &path)
{
    static const QRegularExpression stamp(QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d"));
    QStringList lines = readLines(path);
    for (QString &line : lines)
        line.replace(stamp, QStringLiteral("<now>"));
    return lines;
}

class ImportRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        job.logFile = m_dir.filePath("Import.log");
        job.badFile = ImportRunner::badFileFor(m_dir.filePath("people.csv"));
        ColumnMapping::Reset(mapping);
    }

    QString liveLog() const { return m_dir.filePath("Import[01].log"); }
    QString liveBad() const { return m_dir.filePath("people[01].bad"); }

    bool open(DbConnection &connection, const TestDatabase &db)
    {
        return connection.open(db.connectionString());
    }

    QTemporaryDir m_dir;
    ImportJob job;
    ColumnMappingRows mapping;
};

TEST_F(ImportRunTest, FolderTargetWithRejectedAndRefusedRows)
{
    QOVA_TEST_DATABASE(db);
    DbConnection connection;
    ASSERT_TRUE(open(connection, db));
    // The server's strict mode is what refuses an overlong value.
    const QString mode = connection.query("SELECT @@SESSION.sql_mode")->text("@@SESSION.sql_mode");
    EXPECT_TRUE(mode.contains("STRICT_TRANS_TABLES")) << mode.toStdString();

    const int folder = addFolder(db, "Imports");
    job.target = SharedFolder;
    job.targetId = QString::number(folder);
    job.prefix = "91";
    job.onlyIfNotPresent = true;
    job.rows = {row(2, {"Ann", "9198", "03/04/2001", "12, High St", ""}),
                row(3, {"Bob", "x1", "", "", ""}),
                row(4, {"Cy", "555", "", "", QString(21, '7')}),
                row(5, {"Di", "9199", "", "", "12345"})};
    mapping[0] = {"0", "FirstName"};
    mapping[1] = {"1", "MobileNumber"};
    mapping[2] = {"2", "Birthday"};
    mapping[3] = {"3", "Address"};
    mapping[4] = {"4", "Zip"};
    std::vector<std::pair<int, int>> progress;
    const ImportOutcome outcome =
        ImportRunner::run(connection, job, mapping, [&](int v, int max) { progress.emplace_back(v, max); });

    EXPECT_EQ(outcome.end, ImportOutcome::Completed);
    EXPECT_EQ(outcome.total, 4);
    EXPECT_EQ(outcome.imported, 2);
    EXPECT_EQ(outcome.failed, 2);
    EXPECT_TRUE(outcome.errors);
    EXPECT_EQ(outcome.message(), "Contacts import has completed with errors.\r\nPlease view Import Log for deatils.");
    EXPECT_EQ(progress.back(), std::make_pair(4, 4));
    EXPECT_EQ(contacts(db, "USER_ID,FOLDER_ID,FNAME,MOBILENO,ADDRESS,BIRTHDAY,ZIP"),
              QStringList({QStringLiteral("0|%1|Ann|9198|12, High St|2001-04-03|").arg(folder),
                           QStringLiteral("0|%1|Di|9199||<null>|12345").arg(folder)}));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SMS_ABGROUPMAPS").toInt(), 0);

    const QStringList log = logLines(liveLog());
    ASSERT_EQ(log.size(), 12) << log.join('\n').toStdString();
    EXPECT_EQ(log.at(0), "QOVAImpExp: Contacts import started at <now>");
    EXPECT_EQ(log.at(1), QString(50, '='));
    EXPECT_EQ(log.at(2), "QOVAImpExp: Mobile No is not numeric or Contact name is missing at record no 2");
    EXPECT_TRUE(log.at(3).startsWith("QOVAImpExp: Mobile No: 91555, ")) << log.at(3).toStdString();
    EXPECT_TRUE(log.at(3).contains("ZIP")) << log.at(3).toStdString();
    EXPECT_EQ(log.mid(4), QStringList({"QOVAImpExp: Total no of records : 4", "QOVAImpExp: Successfully imported : 2",
                                       "QOVAImpExp: Failed : 2", "QOVAImpExp: Skipped : 0", "", QString(50, '='),
                                       "QOVAImpExp: Contacts import completed at <now>", ""}));
    // Only the refused row, by first name and number, in the bad file.
    EXPECT_EQ(readLines(liveBad()), QStringList({"Cy,91555"}));
}

TEST_F(ImportRunTest, GroupTargetMakesEveryStoredContactAMember)
{
    QOVA_TEST_DATABASE(db);
    DbConnection connection;
    ASSERT_TRUE(open(connection, db));
    const int folder = addFolder(db, "Team");
    const int group = addGroup(db, "Leads", folder);
    job.target = SharedGroup;
    job.targetId = QString::number(group);
    job.rows = {row(1, {"Ann", "", "", "", "", "111"}), row(2, {"", "", "", "", "", "222"}),
                row(3, {"Cy", "", "", "", "", "333"})};
    const ImportOutcome outcome = ImportRunner::run(connection, job, mapping);
    EXPECT_EQ(outcome.imported, 2);
    EXPECT_EQ(mapping[5], (ColumnMappingRow{"5", "MobileNumber"})); // the default mapping came in
    const QStringList stored = contacts(db, "ID,FOLDER_ID,FNAME");
    ASSERT_EQ(stored.size(), 2);
    QSqlQuery members = db.exec("SELECT GROUP_ID, CONTACT_ID, CONTACT_TYPE FROM SMS_ABGROUPMAPS ORDER BY CONTACT_ID");
    QStringList seen;
    while (members.next())
        seen << QStringLiteral("%1|%2|%3").arg(members.value(0).toInt()).arg(members.value(1).toString(), members.value(2).toString());
    const QString annId = stored.at(0).section('|', 0, 0);
    const QString cyId = stored.at(1).section('|', 0, 0);
    EXPECT_EQ(seen, QStringList({QStringLiteral("%1|%2|S").arg(group).arg(annId), QStringLiteral("%1|%2|S").arg(group).arg(cyId)}));
    EXPECT_EQ(stored.at(0).section('|', 1), QStringLiteral("%1|Ann").arg(folder));
}

TEST_F(ImportRunTest, FailedMembershipLeavesNoContactOfThatRow)
{
    QOVA_TEST_DATABASE(db);
    DbConnection connection;
    ASSERT_TRUE(open(connection, db));
    const int group = addGroup(db, "Leads", 0);
    db.exec("CREATE TRIGGER REFUSE_BOB BEFORE INSERT ON SMS_ABGROUPMAPS FOR EACH ROW "
            "IF (SELECT FNAME FROM SMS_ABCONTACTS WHERE ID = NEW.CONTACT_ID) = 'Bob' THEN "
            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'no Bob in groups'; END IF");
    job.target = SharedGroup;
    job.targetId = QString::number(group);
    job.rows = {row(1, {"Ann", "111"}), row(2, {"Bob", "222"}), row(3, {"Cy", "333"})};
    mapping[0] = {"0", "FirstName"};
    mapping[1] = {"1", "MobileNumber"};
    const ImportOutcome outcome = ImportRunner::run(connection, job, mapping);
    EXPECT_EQ(outcome.imported, 2);
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_EQ(contacts(db, "FNAME"), QStringList({"Ann", "Cy"}));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SMS_ABGROUPMAPS").toInt(), 2);
    EXPECT_TRUE(readFile(liveLog()).contains("QOVAImpExp: Mobile No: 222, ")) << readFile(liveLog()).toStdString();
    EXPECT_TRUE(readFile(liveLog()).contains("no Bob in groups"));
    EXPECT_EQ(readLines(liveBad()), QStringList({"Bob,222"}));
}

TEST_F(ImportRunTest, EarlyEndsWriteNothing)
{
    QOVA_TEST_DATABASE(db);
    DbConnection connection;
    ASSERT_TRUE(open(connection, db));
    const struct {
        QList<PreviewRow> rows;
        ImportToType target;
        QString targetId;
        ImportOutcome::End end;
        QString message;
    } cases[] = {
        {{}, SharedFolder, "0", ImportOutcome::NoRecords, "Source file does not contain any record to import."},
        {{row(1, {"Ann"}), row(2, {"Bob", "1"})}, SharedFolder, "0", ImportOutcome::InvalidFormat,
         "Data format is invalid,Please check your data."},
        {{row(1, {"Ann", "1"})}, SharedGroup, "4711", ImportOutcome::GroupUnreadable,
         "The selected group could not be read. Nothing was imported."},
    };
    for (const auto &c : cases) {
        job.rows = c.rows;
        job.target = c.target;
        job.targetId = c.targetId;
        const ImportOutcome outcome = ImportRunner::run(connection, job, mapping);
        EXPECT_EQ(outcome.end, c.end);
        EXPECT_EQ(outcome.message(), c.message);
        EXPECT_FALSE(outcome.finished());
    }
    EXPECT_FALSE(QFileInfo::exists(liveLog()));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SMS_ABCONTACTS").toInt(), 0);
}

TEST_F(ImportRunTest, LocalTargetStoresTheUsersContactsOnTheLocalDatabase)
{
    QOVA_TEST_DATABASE(server);
    QOVA_TEST_DATABASE(local);
    DbConnection connection;
    ASSERT_TRUE(open(connection, local));
    const int group = addGroup(local, "Mine", addFolder(local, "Home", 7), 7);
    job.target = LocalGroup;
    job.targetId = QString::number(group);
    job.userId = 7;
    job.rows = {row(1, {"Ann", "111"})};
    mapping[0] = {"0", "FirstName"};
    mapping[1] = {"1", "MobileNumber"};
    const ImportOutcome outcome = ImportRunner::run(connection, job, mapping);
    EXPECT_FALSE(outcome.errors);
    EXPECT_EQ(outcome.message(), "Contacts import completed successfully.\r\nPlease view Import Log for details.");
    EXPECT_EQ(contacts(local, "USER_ID,FNAME"), QStringList({"7|Ann"}));
    EXPECT_EQ(local.scalar("SELECT COUNT(*) FROM SMS_ABGROUPMAPS").toInt(), 1);
    EXPECT_TRUE(contacts(server, "FNAME").isEmpty());
}

} // namespace
