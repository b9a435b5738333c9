#include "EditorFixture.h"

#include "server/config/DatabaseJobValidator.h"
#include "server/config/JobChecks.h"
#include "server/config/JobEditorState.h"
#include "server/config/TextJobValidator.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

const QString NameExists = QStringLiteral("A Job already exists in this name, please select a different name.");

// A database job that passes every check.
JobEditorState validDatabaseJob(const QString &kind = QStringLiteral("MYSQL"))
{
    JobEditorState s;
    s.jobName = QStringLiteral("Orders");
    s.accountKey = QStringLiteral("AC3");
    s.SourceDBType = kind;
    s.SourceConnectionString = QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};SERVER=h;port=3306;DATABASE=d;UID=u;"
                                              "PWD=p;OPTION=18475");
    s.tableName = QStringLiteral("OUTBOX");
    s.statusColumn = QStringLiteral("FETCHED");
    s.SourceColumns = {QStringLiteral("FETCHED,int(11)"), QStringLiteral("MOBILE,varchar(20)"),
                       QStringLiteral("BODY,varchar(160)"), QString()};
    s.mapping = {{QStringLiteral("ID"), QString()},
                 {QStringLiteral("MESSAGE_TO"), QStringLiteral("MOBILE")},
                 {QStringLiteral("MESSAGE_TEXT"), QStringLiteral("BODY")}};
    return s;
}

struct Names {
    QStringList asked;
    QStringList taken;
    JobChecks::NameInUse lookup()
    {
        return [this](const QString &name) {
            asked << name;
            return taken.contains(name, Qt::CaseInsensitive);
        };
    }
};

} // namespace

TEST(JobChecksTest, TheIntervalPassesOnlyWhenTheAgentWouldArmIt)
{
    for (const char *bad : {"0", "-5", "abc", "", "0.5", "10 a", "0.4"})
        EXPECT_FALSE(JobChecks::intervalAccepted(QString::fromLatin1(bad))) << bad;
    for (const char *good : {"10", "1.5", "10000", " 7 ", "1"})
        EXPECT_TRUE(JobChecks::intervalAccepted(QString::fromLatin1(good))) << good;
}

TEST(DatabaseJobValidatorTest, TheFirstFailingRuleGivesItsWarningAndFocus)
{
    struct Case {
        const char *what;
        std::function<void(JobEditorState &)> change;
        QString message;
        QString focus;
    };
    const QString mandatory = QStringLiteral("Mapping the destination columns 'MESSAGE_TEXT' and 'MESSAGE_TO' is "
                                             "mandatory. Please map them to relevant source columns.");
    const Case cases[] = {
        {"no name", [](JobEditorState &s) { s.jobName = QStringLiteral("  "); },
         QStringLiteral("Please enter the Job Name."), QStringLiteral("txtJobName")},
        {"interval", [](JobEditorState &s) { s.interval = QStringLiteral("10 a"); },
         QStringLiteral("Job interval must be greater than zero."), QStringLiteral("txtDBPollInterval")},
        {"untested source", [](JobEditorState &s) { s.SourceConnectionString.clear(); },
         QStringLiteral("Invalid source database settings. Cannot proceed."), QString()},
        {"no table", [](JobEditorState &s) { s.tableName.clear(); },
         QStringLiteral("Please select source table name."), QString()},
        {"no fetch control", [](JobEditorState &s) { s.statusColumn.clear(); },
         QStringLiteral("Please select 'Fetch control field' from source table."), QStringLiteral("cmbStatus")},
        {"no connection", [](JobEditorState &s) { s.accountKey.clear(); },
         QStringLiteral("You must select a Connection for sending messages."), QStringLiteral("lvwOutAccount")},
        {"text status", [](JobEditorState &s) { s.statusColumn = QStringLiteral("MOBILE"); },
         QStringLiteral("The data type for STATUS field identifier has to be one of the following.\r\n"
                        " INT , BIGINT , SMALLINT , TINYINT , MEDIUMINT."),
         QString()},
        {"text identity", [](JobEditorState &s) { s.idColumn = QStringLiteral("BODY"); },
         QStringLiteral("The data type for IDENTITY field identifier has to be one of the following.\r\n"
                        " INT , BIGINT , SMALLINT , TINYINT , MEDIUMINT."),
         QString()},
        {"identity in other case", [](JobEditorState &s) { s.idColumn = QStringLiteral("fetched"); },
         QStringLiteral("The data type for IDENTITY field identifier has to be one of the following.\r\n"
                        " INT , BIGINT , SMALLINT , TINYINT , MEDIUMINT."),
         QString()},
        {"blank-only MESSAGE_TO", [](JobEditorState &s) { s.mapping[1].source = QStringLiteral("  "); }, mandatory,
         QString()},
        {"stored mapping with a blank", [](JobEditorState &s) { s.mapping[0].source = QStringLiteral("a b"); },
         QStringLiteral("Invalid identifier in job definition: a b"), QString()},
        {"table name", [](JobEditorState &s) { s.tableName = QStringLiteral("bad name"); },
         QStringLiteral("Invalid identifier in job definition: bad name"), QString()},
        {"taken name", [](JobEditorState &s) { s.jobName = QStringLiteral(" other job "); }, NameExists,
         QStringLiteral("txtJobName")},
    };
    for (const Case &c : cases) {
        Names names;
        names.taken = {QStringLiteral("OTHER JOB")};
        JobEditorState s = validDatabaseJob();
        c.change(s);
        const ValidationResult r = DatabaseJobValidator(names.lookup()).Validate_Data(s);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
        EXPECT_EQ(r.focus, c.focus) << c.what;
    }

    Names names;
    JobEditorState s = validDatabaseJob();
    s.mapping.removeAt(1); // a grid without MESSAGE_TO (queue columns unreadable)
    s.mapping.removeAt(1);
    s.jobName = QStringLiteral("O'Brien's job");
    EXPECT_TRUE(DatabaseJobValidator(names.lookup()).Validate_Data(s).ok);
    EXPECT_EQ(names.asked, QStringList{QStringLiteral("O'Brien's job")});
}

TEST(DatabaseJobValidatorTest, TheTypeRulesOfEachKind)
{
    struct Case {
        const char *kind;
        const char *type;
        bool passes;
    };
    const Case cases[] = {
        {"ORACLE", "NUMBER", true},       {"ORACLE", "NUMBER(10)", true},   {"ORACLE", "VARCHAR2", false},
        {"SQL", "int", true},             {"SQL", "INT", true},             {"SQL", "bigint", true},
        {"SQL", "numeric", false},        {"SQL", "decimal", false},        {"MYSQL", "int(11)", true},
        {"MYSQL", "int(10) unsigned", true}, {"MYSQL", "mediumint(9)", true}, {"MYSQL", "bigint(20)", true},
        {"MYSQL", "point", false},        {"MYSQL", "multipoint", false},   {"MYSQL", "varchar(10)", false},
        {"FOXPRO", "memo", true},         {"", "varchar", true},
    };
    for (const Case &c : cases) {
        JobEditorState s = validDatabaseJob(QString::fromLatin1(c.kind));
        s.SourceColumns[0] = QStringLiteral("FETCHED,") + QString::fromLatin1(c.type);
        Names names;
        const ValidationResult r = DatabaseJobValidator(names.lookup()).Validate_Data(s);
        EXPECT_EQ(r.ok, c.passes) << c.kind << " " << c.type << ": " << r.message.toStdString();
    }
    EXPECT_EQ(DatabaseJobValidator::typeMessage(QStringLiteral("ORACLE"), QStringLiteral("STATUS")),
              QStringLiteral("The data type for STATUS field identifier has to be 'NUMBER'."));
    EXPECT_EQ(DatabaseJobValidator::typeMessage(QStringLiteral("SQL"), QStringLiteral("IDENTITY")),
              QStringLiteral("The data type for IDENTITY field identifier has to be one of the following.\r\n"
                             " INT , BIGINT , SMALLINT , TINYINT."));
}

TEST(DatabaseJobValidatorTest, ARenameOnlyInCaseOrBlanksRunsNoQuery)
{
    Names names;
    names.taken = {QStringLiteral("orders")};
    JobEditorState s = validDatabaseJob();
    s.LoadedJobName = QStringLiteral("Orders");
    s.jobName = QStringLiteral(" ORDERS ");
    EXPECT_TRUE(DatabaseJobValidator(names.lookup()).Validate_Data(s).ok);
    EXPECT_TRUE(names.asked.isEmpty());
}

namespace {

class TextJobValidatorTest : public EditorFixture
{
protected:
    TextJobValidatorTest() : EditorFixture() {}

    void SetUp() override
    {
        EditorFixture::SetUp();
        job.jobName = QStringLiteral("Files");
        job.accountKey = QStringLiteral("AC1");
        job.unsent = root.filePath(QStringLiteral("sms-unsent"));
        job.sent = root.filePath(QStringLiteral("sms-sent"));
        job.error = root.filePath(QStringLiteral("sms-error"));
    }

    ValidationResult validate(QList<bool> answers, bool writable = true)
    {
        TextJobValidator::Lookups l;
        l.nameInUse = names.lookup();
        l.askYesNo = [this, answers](const QString &q) mutable {
            questions << q;
            return !answers.isEmpty() && answers.takeFirst();
        };
        l.testFolderWrite = [this, writable](const QString &folder) {
            tested << QDir(folder).dirName();
            return writable && TextJobValidator::TestFolderWrite(folder);
        };
        return TextJobValidator(l).ValidateTextJob(job);
    }

    QTemporaryDir temp;
    QDir root{temp.path()};
    JobEditorState job;
    Names names;
    QStringList questions;
    QStringList tested;
};

QString question(const char *which)
{
    return QStringLiteral("The specified folder for ") + QString::fromLatin1(which) +
           QStringLiteral(" does not exist.\r\nWould you like to create it?");
}

} // namespace

TEST_F(TextJobValidatorTest, MissingFoldersAreCreatedAfterYesAndOnlyNewSentAndErrorFoldersAreWriteTested)
{
    ASSERT_TRUE(validate({true, true, true}).ok);
    EXPECT_EQ(questions, QStringList({question("Unsent messages"), question("Sent messages"), question("Errors")}));
    EXPECT_EQ(tested, QStringList({"sms-sent", "sms-error"}));
    for (const QString &f : {job.unsent, job.sent, job.error})
        EXPECT_TRUE(QFileInfo(f).isDir()) << f.toStdString();
    EXPECT_FALSE(QFile::exists(QDir(job.sent).filePath(QStringLiteral("testwrite.txt"))));

    questions.clear();
    tested.clear();
    EXPECT_TRUE(validate({}).ok) << "existing folders are neither asked for nor tested";
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(tested.isEmpty());
}

TEST_F(TextJobValidatorTest, NoFailsSilentlyAndEachFolderIsCreatedOnlyAfterItsYes)
{
    const ValidationResult r = validate({true, false});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_TRUE(QFileInfo(job.unsent).isDir());
    EXPECT_FALSE(QFileInfo(job.sent).exists());
    EXPECT_FALSE(QFileInfo(job.error).exists());
}

TEST_F(TextJobValidatorTest, FolderFailuresAndTheLaterChecks)
{
    job.unsent = root.filePath(QStringLiteral("missing/parent"));
    ValidationResult r = validate({true});
    EXPECT_EQ(r.message, QStringLiteral("Could not create folder ") + job.unsent);
    EXPECT_TRUE(logLines().contains(QStringLiteral(" Error while creating folder ") + job.unsent +
                                    QStringLiteral(". Sub: CreateNewFolder()")))
        << logLines().join(u'\n').toStdString();

    job.unsent = root.filePath(QStringLiteral("sms-unsent"));
    r = validate({true, true}, false);
    EXPECT_EQ(r.message, QStringLiteral("Could not write to the path ") + job.sent + u'.');

    ASSERT_TRUE(root.mkpath(QStringLiteral("sms-error")));
    job.allFiles = false;
    job.extension = QStringLiteral(" ");
    r = validate({});
    EXPECT_EQ(r.message, QStringLiteral("Please specify file extension."));
    EXPECT_EQ(r.focus, QStringLiteral("txtExtension"));

    job.sent = job.unsent + QStringLiteral("/../sms-unsent");
    r = validate({});
    EXPECT_EQ(r.message, QStringLiteral("The UNSENT folder must differ from the SENT and ERROR folders."));
    EXPECT_EQ(r.focus, QStringLiteral("txtUnsentLocation"));

    job.sent = root.filePath(QStringLiteral("sms-sent"));
    job.extension = QStringLiteral("txt");
    names.taken = {QStringLiteral("files")};
    r = validate({});
    EXPECT_EQ(r.message, NameExists);
    EXPECT_EQ(r.focus, QStringLiteral("txtJobName"));
}

TEST_F(TextJobValidatorTest, TheCommonChecksComeFirstInTheirOrder)
{
    JobEditorState saved = job;
    job.accountKey.clear();
    job.interval = QStringLiteral("0");
    EXPECT_EQ(validate({}).message, QStringLiteral("You must select a Connection for sending messages."));
    job.accountKey = saved.accountKey;
    const ValidationResult r = validate({});
    EXPECT_EQ(r.message, QStringLiteral("Job interval must be greater than zero."));
    EXPECT_TRUE(questions.isEmpty());
}
