#include "JobFixture.h"

#include "server/config/JobEditorState.h"
#include "server/config/JobRepository.h"
#include "server/config/MappingModel.h"
#include "server/config/SourceCatalog.h"

#include <QBrush>
#include <QFont>

namespace {

class JobCatalogTest : public JobFixture
{
protected:
    QStringList poolNames(const QList<SourceCatalog::Column> &columns)
    {
        QStringList out;
        for (const auto &c : columns)
            out << c.name;
        return out;
    }
};

} // namespace

TEST_F(JobCatalogTest, TheSourceTablesAndColumnsFillTheListsAndTheGrid)
{
    source->exec(QStringLiteral("CREATE TABLE zeta (A int)"));
    source->exec(QStringLiteral("CREATE TABLE Alpha (A int)"));
    DbConnection connection;
    ASSERT_TRUE(connection.open(sourceString())) << connection.lastError().toStdString();
    EXPECT_EQ(SourceCatalog::tables(connection, QStringLiteral("mysql")),
              QStringList({"Alpha", "OUTBOX", "zeta"}));

    const auto columns = SourceCatalog::columns(connection, QStringLiteral("MYSQL"), QStringLiteral("OUTBOX"));
    ASSERT_TRUE(columns);
    const QStringList sourceColumns = SourceCatalog::sourceColumns(*columns);
    EXPECT_EQ(sourceColumns, QStringList({"ID,int(11)", "FETCHED,int(11)", "MOBILE,varchar(20)", "BODY,varchar(160)",
                                          "AMOUNT,decimal(10,2)", "U,int(10) unsigned", "B,bigint(20)", "P,point",
                                          "V,varchar(10)", ""}));
    EXPECT_EQ(SourceCatalog::sourceListText(*columns),
              QStringLiteral("ID|FETCHED|MOBILE|BODY|AMOUNT|U|B|P|V|  |"));
    EXPECT_EQ(SourceCatalog::typeOf(sourceColumns, QStringLiteral("AMOUNT"), Qt::CaseSensitive),
              QStringLiteral("decimal(10"));
    EXPECT_FALSE(SourceCatalog::typeOf(sourceColumns, QStringLiteral("amount"), Qt::CaseSensitive));
    EXPECT_FALSE(SourceCatalog::columns(connection, QStringLiteral("FOXPRO"), QStringLiteral("OUTBOX")));
    EXPECT_THROW(SourceCatalog::columns(connection, QStringLiteral("MYSQL"), QStringLiteral("MISSING")),
                 ErrorException);

    const auto pool = SourceCatalog::poolColumns(db().connectionString(), QStringLiteral("MYSQL"));
    EXPECT_EQ(poolNames(pool).join(u','),
              QStringLiteral("ID,USER_ID,ACCOUNT_ID,AGENT_ID,JOB_ID,MESSAGE_TO,MESSAGE_TEXT,MESSAGE_FROM,"
                             "SENDER_ADDRESS,CREATE_DATE,CREATE_TIME,SCHEDULED_DATE,SCHEDULED_TIME,SEND_DATE,"
                             "SEND_TIME,MESSAGE_STATUS,ERROR_CODE,SMSC_ID,UNICODE,FLASH,ACKREQD,ADDR_TON,ADDR_NPI,"
                             "PRIORITY,TRY_COUNT,CUSTOM_ID,CREDITS_USED"));
    EXPECT_TRUE(SourceCatalog::poolColumns(db().connectionString(), QStringLiteral("FOXPRO")).isEmpty());
}

TEST(SourceCatalogTextTest, TheQueriesOfEachDialect)
{
    EXPECT_EQ(SourceCatalog::tablesQuery(QStringLiteral("sql")),
              QStringLiteral("SELECT name FROM dbo.sysobjects WHERE xtype = 'U' AND name <> 'dtproperties'"));
    EXPECT_EQ(SourceCatalog::tablesQuery(QStringLiteral("ORACLE")), QStringLiteral("SELECT TNAME FROM TAB"));
    EXPECT_EQ(SourceCatalog::columnsQuery(QStringLiteral("SQL"), QStringLiteral("OUTBOX")),
              QStringLiteral(" select syscolumns.name column_name , systypes.name datatype,  syscolumns.length as "
                             "length  from syscolumns ,  dbo.sysobjects ,  dbo.systypes where sysobjects.xtype = "
                             "'U' and  syscolumns.id = sysobjects.id and  syscolumns.xtype= systypes.xusertype and  "
                             "sysobjects.name = 'OUTBOX'"));
    EXPECT_EQ(SourceCatalog::columnsQuery(QStringLiteral("oracle"), QStringLiteral("OUTBOX")),
              QStringLiteral(" SELECT COLUMN_NAME,SUBSTR(DATA_TYPE,1,20) DATATYPE,DATA_LENGTH FROM  "
                             "USER_TAB_COLUMNS WHERE TABLE_NAME = 'OUTBOX'"));
    EXPECT_EQ(SourceCatalog::columnsQuery(QStringLiteral("MYSQL"), QStringLiteral("OUTBOX")),
              QStringLiteral(" SHOW COLUMNS FROM OUTBOX"));
    EXPECT_EQ(SourceCatalog::poolColumnsQuery(QStringLiteral("ORACLE")),
              QStringLiteral(" SELECT COLUMN_NAME,SUBSTR(DATA_TYPE,1,20) DATATYPE,DATA_LENGTH FROM  "
                             "USER_TAB_COLUMNS WHERE TABLE_NAME = 'SMS_MESSAGE_POOL'"));
    EXPECT_EQ(SourceCatalog::poolColumnsQuery(QStringLiteral("SQL")),
              QStringLiteral("SELECT SYSCOLUMNS.NAME COLUMN_NAME , SYSTYPES.NAME DATATYPE,  SYSCOLUMNS.LENGTH AS "
                             "LENGTH  FROM SYSCOLUMNS ,  DBO.SYSOBJECTS , DBO.SYSTYPES WHERE SYSOBJECTS.XTYPE = 'U' "
                             "AND  SYSCOLUMNS.ID = SYSOBJECTS.ID AND  SYSCOLUMNS.XTYPE= SYSTYPES.XUSERTYPE AND  "
                             "SYSOBJECTS.NAME = 'SMS_MESSAGE_POOL'"));
    EXPECT_TRUE(SourceCatalog::tablesQuery(QStringLiteral("FOXPRO")).isEmpty());
    EXPECT_FALSE(SourceCatalog::isIdentifier(QStringLiteral("bad name")));
    EXPECT_TRUE(SourceCatalog::isIdentifier(QStringLiteral("KVS$VALID_SMS")));
}

TEST(MappingModelTest, OnlyTheSourceColumnEditsAndItsTypeFollowsTheChoice)
{
    MappingModel model;
    model.setPoolColumns({{QStringLiteral("ID"), QStringLiteral("int(11)")},
                          {QStringLiteral("MESSAGE_TO"), QStringLiteral("varchar(20)")},
                          {QStringLiteral("MESSAGE_TEXT"), QStringLiteral("varchar(1000)")}});
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(MappingModel::columnOfKey(QStringLiteral("Destination_Column_Name")), 0);
    EXPECT_EQ(MappingModel::columnOfKey(QStringLiteral("Source_Column_Name")), 2);
    EXPECT_FALSE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable) << "not before a table's columns are loaded";
    model.setEditable(true);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(bool(model.flags(model.index(0, c)) & Qt::ItemIsEditable), c == 2) << c;
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("X")));

    EXPECT_TRUE(model.data(model.index(1, 3), Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(model.data(model.index(2, 0), Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::ForegroundRole).isValid());

    model.setSourceColumns({QStringLiteral("MOBILE,varchar(20)"), QStringLiteral("AMOUNT,decimal(10,2)"), QString()});
    EXPECT_TRUE(model.setData(model.index(1, 2), QStringLiteral("mobile")));
    EXPECT_EQ(model.text(1, 3), QStringLiteral("varchar(20)")) << "the after-edit lookup ignores case";
    model.setSource(0, QStringLiteral("AMOUNT"));
    EXPECT_EQ(model.text(0, 3), QStringLiteral("decimal(10"));
    model.setSource(0, QStringLiteral("NOSUCH"));
    EXPECT_EQ(model.text(0, 3), QStringLiteral("decimal(10")) << "an unknown name keeps the type";
    model.setSource(0, QStringLiteral("  "));
    EXPECT_EQ(model.text(0, 2), QStringLiteral("  "));
    EXPECT_TRUE(model.text(0, 3).isEmpty()) << "the blank entry empties the type";

    // Another table keeps the cells; a refresh rebuilds the rows unmapped.
    model.setSourceColumns({QStringLiteral("OTHER,int"), QString()});
    EXPECT_EQ(model.text(1, 2), QStringLiteral("mobile"));
    model.setPoolColumns({{QStringLiteral("ID"), QStringLiteral("int(11)")},
                          {QStringLiteral("MESSAGE_TO"), QStringLiteral("varchar(20)")}});
    EXPECT_TRUE(model.text(1, 2).isEmpty());
    EXPECT_TRUE(model.text(1, 3).isEmpty());
}

TEST_F(JobCatalogTest, ADatabaseJobSavesItsRowAndTextAndLoadsBack)
{
    MappingModel model;
    model.setPoolColumns(SourceCatalog::poolColumns(db().connectionString(), QStringLiteral("MYSQL")));
    model.setSourceColumns({QStringLiteral("MOBILE,varchar(20)"), QStringLiteral("BODY,varchar(160)"), QString()});
    model.setSource(5, QStringLiteral("MOBILE"));
    model.setSource(6, QStringLiteral("BODY"));

    JobEditorState s;
    s.jobName = QStringLiteral(" O'Brien job ");
    s.accountKey = QStringLiteral("AC") + QString::number(sender);
    s.autostart = false;
    s.SourceDBType = QStringLiteral("MYSQL");
    s.SourceConnectionString = sourceString();
    s.tableName = QStringLiteral("OUTBOX");
    s.statusColumn = QStringLiteral("FETCHED");
    s.mapping = model.mappingRows();

    const JobRepository repository(db().connectionString());
    const JobRepository::Saved saved = repository.save(s);
    EXPECT_FALSE(saved.running);
    QSqlQuery row = db().exec(QStringLiteral("SELECT NAME, TYPE, AUTOSTART, OUT_ACCOUNT_ID, SETTINGS FROM SMS_JOBS "
                                             "WHERE ID = ?"),
                              {saved.id});
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("O'Brien job"));
    EXPECT_EQ(row.value(1).toInt(), 1);
    EXPECT_EQ(row.value(2).toInt(), 0);
    EXPECT_EQ(row.value(3).toInt(), sender);
    const QString text = row.value(4).toString();
    EXPECT_EQ(text, JobSettings::databaseJobText({s.SourceDBType, s.SourceConnectionString, QStringLiteral("OUTBOX"),
                                                  QStringLiteral("FETCHED"), QString(), s.mapping, QStringLiteral("10")}));
    EXPECT_TRUE(text.contains(QStringLiteral("[MAPPING]\r\nID= \r\nUSER_ID= \r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nMESSAGE_TO=MOBILE \r\nMESSAGE_TEXT=BODY \r\n")));
    EXPECT_TRUE(repository.nameInUse(QStringLiteral("o'brien JOB")));
    EXPECT_FALSE(repository.nameInUse(QStringLiteral("other")));

    const auto loaded = repository.load(saved.id);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->type, 1);
    EXPECT_EQ(loaded->outAccountId, sender);
    JobEditorState back;
    back.readSettings(loaded->type, loaded->settings);
    EXPECT_EQ(back.tableName, QStringLiteral("OUTBOX"));
    EXPECT_EQ(back.statusColumn, QStringLiteral("FETCHED"));
    EXPECT_TRUE(back.idColumn.isEmpty());
    MappingModel reloaded;
    reloaded.setPoolColumns(SourceCatalog::poolColumns(db().connectionString(), QStringLiteral("MYSQL")));
    reloaded.applyMapping(JobSettings(loaded->settings));
    EXPECT_EQ(reloaded.mappingRows().at(5).source, QStringLiteral("MOBILE"));
    EXPECT_TRUE(reloaded.mappingRows().at(0).source.isEmpty());
    EXPECT_FALSE(repository.load(saved.id + 100));

    // Changing it keeps the id; a running job says so after the write.
    db().exec(QStringLiteral("UPDATE SMS_JOBS SET STATE = 1 WHERE ID = ?"), {saved.id});
    s.Job_id = QString::number(saved.id);
    s.interval = QStringLiteral("20");
    const JobRepository::Saved changed = repository.save(s);
    EXPECT_EQ(changed.id, saved.id);
    EXPECT_TRUE(changed.running);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_JOBS")).toInt(), 1);
}

TEST_F(JobCatalogTest, TextJobsRoundTripTheirExtensionForms)
{
    struct Case {
        bool allFiles;
        const char *extension;
        const char *stored;
    };
    const JobRepository repository(db().connectionString());
    for (const Case c : {Case{true, "", "*.*"}, Case{false, "txt", "*.txt"}}) {
        JobEditorState s;
        s.jobName = QStringLiteral("Files ") + QString::fromLatin1(c.stored);
        s.fetchType = JobEditorState::TextFiles;
        s.accountKey = QStringLiteral("AC") + QString::number(sender);
        s.unsent = QStringLiteral(" /srv/in ");
        s.sent = QStringLiteral("/srv/sent");
        s.error = QStringLiteral("/srv/error");
        s.allFiles = c.allFiles;
        s.extension = QString::fromLatin1(c.extension);
        s.maxSent = QStringLiteral("5 x");
        const qint32 id = repository.save(s).id;
        const auto loaded = repository.load(id);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->type, 2);
        EXPECT_EQ(JobSettings::value(loaded->settings, QStringLiteral("FOLDERS"), QStringLiteral("ext")),
                  QString::fromLatin1(c.stored));
        JobEditorState back;
        back.readSettings(loaded->type, loaded->settings);
        EXPECT_EQ(back.allFiles, c.allFiles);
        EXPECT_EQ(back.extension, QString::fromLatin1(c.extension));
        EXPECT_EQ(back.unsent, QStringLiteral("/srv/in")) << "blanks typed around a folder are lost";
        EXPECT_EQ(back.maxSent, QStringLiteral("5 x"));
        EXPECT_EQ(back.interval, QStringLiteral("10"));
    }
    JobEditorState noExt;
    noExt.readSettings(2, QStringLiteral("[FOLDERS]\r\nunsent=a\r\n"));
    EXPECT_FALSE(noExt.allFiles) << "a missing ext is the specific option";
    EXPECT_TRUE(noExt.extension.isEmpty());
}

TEST_F(JobCatalogTest, AFailingWriteKeepsTheRowAndOnlySendingLiveConnectionsAreListed)
{
    const JobRepository repository(db().connectionString());
    JobEditorState s;
    s.jobName = QStringLiteral("Kept");
    s.fetchType = JobEditorState::TextFiles;
    s.accountKey = QStringLiteral("AC") + QString::number(sender);
    s.Job_id = QString::number(repository.save(s).id);
    failJobWrites();
    s.jobName = QStringLiteral("Changed");
    EXPECT_THROW(repository.save(s), ErrorException);
    s.Job_id.clear();
    EXPECT_THROW(repository.save(s), ErrorException);
    EXPECT_EQ(column(QStringLiteral("SELECT NAME FROM SMS_JOBS")), QStringList{QStringLiteral("Kept")});

    const QList<JobRepository::Account> accounts = JobRepository::sendingAccounts(*state().BaseData);
    ASSERT_EQ(accounts.size(), 1);
    EXPECT_EQ(accounts.at(0).key, QStringLiteral("AC") + QString::number(sender));
    EXPECT_EQ(accounts.at(0).text, QStringLiteral("Gateway (Transmitter)"));
}
