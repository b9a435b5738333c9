#include "server/config/SourceConnectionStrings.h"

#include "common/SecretMask.h"
#include "platform/db/DbConnection.h"
#include "platform/sink/MessageSink.h"
#include "server/config/JobEditorState.h"
#include "server/runtime/ConnectionStringParser.h"
#include "server/runtime/RuntimeState.h"
#include "server/runtime/Service.h"

const QString SourceConnectionStrings::OracleDescriptorTemplate = QStringLiteral(
    "(DESCRIPTION=(ADDRESS=(PROTOCOL=$PROTOCOL$)(HOST=$HOST$)(PORT=$PORT$))(CONNECT_DATA=(SERVICE_NAME=$SERVICE$)))");

QString SourceConnectionStrings::kindWord(int kind)
{
    switch (kind) {
    case Oracle:
        return QStringLiteral("ORACLE");
    case SqlServer:
        return QStringLiteral("SQL");
    case MySql:
        return QStringLiteral("MYSQL");
    default:
        return QString();
    }
}

QString SourceConnectionStrings::oracle(const QString &user, const QString &password, const QString &host,
                                        const QString &service, const QString &port)
{
    QString descriptor = OracleDescriptorTemplate;
    descriptor.replace(QStringLiteral("$HOST$"), host, Qt::CaseInsensitive)
        .replace(QStringLiteral("$SERVICE$"), service, Qt::CaseInsensitive)
        .replace(QStringLiteral("$PORT$"), port, Qt::CaseInsensitive)
        .replace(QStringLiteral("$PROTOCOL$"), QStringLiteral("TCP"), Qt::CaseInsensitive);
    return QStringLiteral("Provider=ORAOLEDB.ORACLE.1;User ID=") + user + QStringLiteral(";Password=") + password +
           QStringLiteral(";Data Source=") + descriptor;
}

QString SourceConnectionStrings::sqlServer(const QString &server, const QString &database, const QString &user,
                                           const QString &password)
{
    return QStringLiteral("Provider=SQLOLEDB.1;Password=") + password +
           QStringLiteral(";Persist Security Info=False;User ID= ") + user + QStringLiteral(";Initial Catalog=") +
           database + QStringLiteral(";Data Source=") + server;
}

QString SourceConnectionStrings::mySql(const QString &server, const QString &database, const QString &user,
                                       const QString &password, const QString &port)
{
    const QString usedPort = port.trimmed().isEmpty() ? QStringLiteral("3306") : port.trimmed();
    return QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};SERVER=") + server + QStringLiteral(";port=") + usedPort +
           QStringLiteral(";DATABASE=") + database + QStringLiteral(";UID=") + user + QStringLiteral(";PWD=") +
           password + QStringLiteral(";OPTION=") + QStringLiteral("18475");
}

QString SourceConnectionStrings::build(const QString &kind, const QString &server, const QString &database,
                                       const QString &user, const QString &password, const QString &port,
                                       const QString &service)
{
    const QString word = kind.toUpper();
    if (word == QLatin1String("ORACLE"))
        return oracle(user, password, server, service, port);
    if (word == QLatin1String("SQL"))
        return sqlServer(server, database, user, password);
    if (word == QLatin1String("MYSQL"))
        return mySql(server, database, user, password, port);
    return QString();
}

SourceConnectionStrings::ParseResult SourceConnectionStrings::ParseSourceConnectionString(const QString &text,
                                                                                          const QString &kind,
                                                                                          Fields &fields)
{
    const QString word = kind.toUpper();
    if (word == QLatin1String("FOXPRO") || text.contains(QLatin1String("VFPOLEDB"), Qt::CaseInsensitive))
        return ParseResult::FoxPro;
    if (word != QLatin1String("ORACLE") && word != QLatin1String("SQL") && word != QLatin1String("MYSQL"))
        return ParseResult::OtherKind;

    ParsedConnection parts;
    if (!ConnectionStringParser::ParseConnectionString(text, word, parts))
        return ParseResult::TooFewParts;
    fill(fields, word == QLatin1String("SQL") ? SqlServer : word == QLatin1String("ORACLE") ? Oracle : MySql, parts);
    return ParseResult::Filled;
}

void SourceConnectionStrings::fill(Fields &fields, Kind kind, const ParsedConnection &parts)
{
    fields.kind = kind;
    switch (kind) {
    case SqlServer:
        fields.sqlServer = parts.ServerDBHost;
        fields.sqlCatalog = parts.ServerDBName;
        fields.sqlUser = parts.ServerDBUser;
        fields.sqlPassword = parts.ServerDBPassword;
        break;
    case Oracle:
        fields.oracleUser = parts.ServerDBUser;
        fields.oraclePassword = parts.ServerDBPassword;
        fields.oracleHost = parts.ServerDBHost;
        fields.oracleService = parts.ServerDBService;
        fields.oraclePort = parts.ServerDBPort;
        break;
    case MySql:
        fields.mysqlServer = parts.ServerDBHost;
        fields.mysqlDatabase = parts.ServerDBName;
        fields.mysqlUid = parts.ServerDBUser;
        fields.mysqlPassword = parts.ServerDBPassword;
        fields.mysqlPort = parts.ServerDBPort;
        break;
    }
}

QString SourceConnectionStrings::GetOracleInfo(const QString &descriptor, int part)
{
    if (part < 1 || part > 3)
        return QString();
    return ConnectionStringParser::OracleDescriptorPart(descriptor, part);
}

bool SourceConnectionStrings::TestSourceConnection(JobEditorState &state, const QString &kind,
                                                   const QString &server, const QString &database,
                                                   const QString &user, const QString &password, bool showMessage,
                                                   const QString &port, const QString &service)
{
    const QString text = build(kind, server, database, user, password, port, service);
    QString error;
    if (!text.isEmpty()) {
        DbConnection connection;
        connection.setConnectTimeout(15);
        if (connection.open(text)) {
            if (showMessage)
                Service::ShowServerMessage(QStringLiteral("Source database connection successful."),
                                           MessageSink::Information);
            connection.close();
            state.SourceConnectionString = text;
            state.SourceDBType = kind;
            return true;
        }
        error = connection.lastError();
    } else {
        error = QStringLiteral("Unknown source database kind ") + kind;
    }
    if (showMessage)
        Service::ShowServerMessage(
            QStringLiteral("Source database connection failed. The Error description is given below.\r\n\r\n") +
                maskSecrets(error),
            MessageSink::Exclamation);
    state.SourceConnectionString.clear();
    state.SourceDBType.clear();
    return false;
}

bool SourceConnectionStrings::testFields(JobEditorState &state, const Fields &f, bool showMessage)
{
    switch (f.kind) {
    case Oracle:
        return TestSourceConnection(state, QStringLiteral("ORACLE"), f.oracleHost, QString(), f.oracleUser,
                                    f.oraclePassword, showMessage, f.oraclePort, f.oracleService);
    case SqlServer:
        return TestSourceConnection(state, QStringLiteral("SQL"), f.sqlServer, f.sqlCatalog, f.sqlUser,
                                    f.sqlPassword, showMessage);
    case MySql:
        return TestSourceConnection(state, QStringLiteral("MYSQL"), f.mysqlServer, f.mysqlDatabase, f.mysqlUid,
                                    f.mysqlPassword, showMessage, f.mysqlPort);
    default:
        return false;
    }
}

SourceConnectionStrings::Fields SourceConnectionStrings::serverDefaults(const QString &serverDbType,
                                                                        const ParsedConnection &server)
{
    Fields f;
    const QString word = serverDbType.toUpper();
    fill(f, word == QLatin1String("MYSQL") ? MySql : word == QLatin1String("SQL") ? SqlServer : Oracle, server);
    if (f.kind == MySql && server.ServerDBPort.trimmed().isEmpty())
        f.mysqlPort = Fields().mysqlPort; // a blank port keeps the page's default
    return f;
}

QString SourceConnectionStrings::unsupportedText()
{
    return QStringLiteral("Visual FoxPro sources are not supported on this platform.");
}
