#include "server/runtime/SystemTables.h"

#include "common/ErrorRecord.h"
#include "platform/db/DbConnection.h"

namespace {

SqlText oracleOnly(const QString &text)
{
    return {.sqlServer = QString(), .oracle = text, .mySql = QString()};
}

// Whether the object is there: a table bound with its name, the others with
// their table's name and their own.
SqlText existsQuery(SystemTables::Kind kind)
{
    switch (kind) {
    case SystemTables::Kind::Table:
        return {.sqlServer = QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = ?"),
                .oracle = QStringLiteral("SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME = ?"),
                .mySql = QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                                        "AND TABLE_NAME = ?")};
    case SystemTables::Kind::Index:
        return {.sqlServer = QStringLiteral("SELECT COUNT(*) FROM sys.indexes WHERE object_id = OBJECT_ID(?) AND name = ?"),
                .oracle = QStringLiteral("SELECT COUNT(*) FROM USER_INDEXES WHERE TABLE_NAME = ? AND INDEX_NAME = ?"),
                .mySql = QStringLiteral("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = "
                                        "DATABASE() AND TABLE_NAME = ? AND INDEX_NAME = ?")};
    case SystemTables::Kind::Sequence:
        return oracleOnly(QStringLiteral("SELECT COUNT(*) FROM USER_SEQUENCES WHERE SEQUENCE_NAME = ?"));
    case SystemTables::Kind::Trigger:
        return oracleOnly(QStringLiteral("SELECT COUNT(*) FROM USER_TRIGGERS WHERE TABLE_NAME = ? AND TRIGGER_NAME = ?"));
    }
    return {};
}

QString kindWord(SystemTables::Kind kind)
{
    switch (kind) {
    case SystemTables::Kind::Table:
        return QStringLiteral("table");
    case SystemTables::Kind::Index:
        return QStringLiteral("index");
    case SystemTables::Kind::Sequence:
        return QStringLiteral("sequence");
    case SystemTables::Kind::Trigger:
        return QStringLiteral("trigger");
    }
    return {};
}

SqlText same(const char *name)
{
    const QString text = QString::fromLatin1(name);
    return {.sqlServer = text, .oracle = text, .mySql = text};
}

// SQL Server and MySQL name an index and create it alike; Oracle's names are
// shorter. The statement takes the name as %1.
SystemTables::Object index(const QString &name, const QString &oracleName, const QString &statement)
{
    return {SystemTables::Kind::Index,
            {.sqlServer = name, .oracle = oracleName, .mySql = name},
            {.sqlServer = statement.arg(name), .oracle = statement.arg(oracleName), .mySql = statement.arg(name)}};
}

} // namespace

const QList<SystemTables::Object> &SystemTables::objects()
{
    // The texts are those of the schema scripts in db/.
    static const QList<Object> list = {
        {Kind::Table, same(PartsTable),
         {.sqlServer = QStringLiteral("CREATE TABLE SMS_MESSAGE_PARTS_IN (\n"
                                      "  ID             INT IDENTITY(1,1) NOT NULL PRIMARY KEY,\n"
                                      "  ACCOUNT_ID     INT NULL,\n"
                                      "  MESSAGE_FROM   VARCHAR(20) NULL,\n"
                                      "  MESSAGE_TO     VARCHAR(20) NULL,\n"
                                      "  MSG_REF_NUM    INT NULL,\n"
                                      "  MSG_TOTAL_SEQ  INT NULL,\n"
                                      "  MSG_SEQ_NUM    INT NULL,\n"
                                      "  MESSAGE_TEXT   NVARCHAR(MAX) NULL,\n"
                                      "  RECEIVE_DATE   DATE NULL,\n"
                                      "  RECEIVE_TIME   CHAR(8) NULL,\n"
                                      "  COMPLETED      INT NOT NULL DEFAULT 0\n"
                                      ")"),
          .oracle = QStringLiteral("CREATE TABLE SMS_MESSAGE_PARTS_IN (\n"
                                   "  ID             NUMBER(10) NOT NULL,\n"
                                   "  ACCOUNT_ID     NUMBER(10) NULL,\n"
                                   "  MESSAGE_FROM   VARCHAR2(20) NULL,\n"
                                   "  MESSAGE_TO     VARCHAR2(20) NULL,\n"
                                   "  MSG_REF_NUM    NUMBER(10) NULL,\n"
                                   "  MSG_TOTAL_SEQ  NUMBER(10) NULL,\n"
                                   "  MSG_SEQ_NUM    NUMBER(10) NULL,\n"
                                   "  MESSAGE_TEXT   NCLOB NULL,\n"
                                   "  RECEIVE_DATE   DATE NULL,\n"
                                   "  RECEIVE_TIME   CHAR(8) NULL,\n"
                                   "  COMPLETED      NUMBER(10) DEFAULT 0 NOT NULL,\n"
                                   "  CONSTRAINT PK_SMS_MESSAGE_PARTS_IN PRIMARY KEY (ID)\n"
                                   ")"),
          .mySql = QStringLiteral("CREATE TABLE IF NOT EXISTS SMS_MESSAGE_PARTS_IN (\n"
                                  "  ID             INT NOT NULL AUTO_INCREMENT,\n"
                                  "  ACCOUNT_ID     INT NULL,\n"
                                  "  MESSAGE_FROM   VARCHAR(20) NULL,\n"
                                  "  MESSAGE_TO     VARCHAR(20) NULL,\n"
                                  "  MSG_REF_NUM    INT NULL,\n"
                                  "  MSG_TOTAL_SEQ  INT NULL,\n"
                                  "  MSG_SEQ_NUM    INT NULL,\n"
                                  "  MESSAGE_TEXT   MEDIUMTEXT NULL,\n"
                                  "  RECEIVE_DATE   DATE NULL,\n"
                                  "  RECEIVE_TIME   CHAR(8) NULL,\n"
                                  "  COMPLETED      INT NOT NULL DEFAULT 0,\n"
                                  "  PRIMARY KEY (ID),\n"
                                  "  UNIQUE KEY UX_SMS_MESSAGE_PARTS_IN_PART (ACCOUNT_ID, MESSAGE_FROM, MSG_REF_NUM, "
                                  "MSG_TOTAL_SEQ, MSG_SEQ_NUM),\n"
                                  "  KEY IX_SMS_MESSAGE_PARTS_IN_AGE (COMPLETED, RECEIVE_DATE)\n"
                                  ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci")}},
        index(QStringLiteral("UX_SMS_MESSAGE_PARTS_IN_PART"), QStringLiteral("UX_PARTSIN_PART"),
              QStringLiteral("CREATE UNIQUE INDEX %1 ON SMS_MESSAGE_PARTS_IN "
                             "(ACCOUNT_ID, MESSAGE_FROM, MSG_REF_NUM, MSG_TOTAL_SEQ, MSG_SEQ_NUM)")),
        index(QStringLiteral("IX_SMS_MESSAGE_PARTS_IN_AGE"), QStringLiteral("IX_PARTSIN_AGE"),
              QStringLiteral("CREATE INDEX %1 ON SMS_MESSAGE_PARTS_IN (COMPLETED, RECEIVE_DATE)")),
        // Oracle gives the ids from a sequence through a trigger. The
        // trigger's text goes inside quotes, where the driver leaves its
        // ":NEW" alone instead of taking it for a placeholder.
        {Kind::Sequence, oracleOnly(QStringLiteral("SEQ_SMS_MESSAGE_PARTS_IN")),
         oracleOnly(QStringLiteral("CREATE SEQUENCE SEQ_SMS_MESSAGE_PARTS_IN START WITH 1 INCREMENT BY 1 NOCACHE"))},
        {Kind::Trigger, oracleOnly(QStringLiteral("TRG_SMS_MESSAGE_PARTS_IN_ID")),
         oracleOnly(QStringLiteral("BEGIN EXECUTE IMMEDIATE 'CREATE OR REPLACE TRIGGER TRG_SMS_MESSAGE_PARTS_IN_ID\n"
                                   "BEFORE INSERT ON SMS_MESSAGE_PARTS_IN FOR EACH ROW WHEN (NEW.ID IS NULL)\n"
                                   "BEGIN\n"
                                   "  SELECT SEQ_SMS_MESSAGE_PARTS_IN.NEXTVAL INTO :NEW.ID FROM DUAL;\n"
                                   "END;'; END;"))},
    };
    return list;
}

QStringList SystemTables::ensure(DbConnection &db, const QString &dbType)
{
    QStringList created;
    const QString table = QString::fromLatin1(PartsTable);
    for (const Object &object : objects()) {
        const QString name = object.name.forWord(dbType);
        if (name.isEmpty())
            continue;
        const bool ownName = object.kind == Kind::Table || object.kind == Kind::Sequence;
        std::optional<DbResultSet> found =
            db.query(existsQuery(object.kind).forWord(dbType), ownName ? QVariantList{name} : QVariantList{table, name});
        if (!found || found->isEof())
            throw ErrorException(-2147217900, db.lastError(), QStringLiteral("SystemTables"));
        if (found->value(0).toInt() > 0)
            continue;
        if (!db.execute(object.create.forWord(dbType)))
            throw ErrorException(-2147217900, db.lastError(), QStringLiteral("SystemTables"));
        created << kindWord(object.kind) + u' ' + name;
    }
    return created;
}
