#include "platform/db/ConnectionString.h"

#include "common/SecretMask.h"
#include "platform/registry/RegistryFile.h"

#include <QRegularExpression>

namespace {

const QStringList kMySqlHost{QStringLiteral("SERVER"), QStringLiteral("HOST")};
const QStringList kMySqlDatabase{QStringLiteral("DATABASE"), QStringLiteral("DB")};
const QStringList kMySqlUser{QStringLiteral("UID"), QStringLiteral("USER")};
const QStringList kMySqlPassword{QStringLiteral("PWD"), QStringLiteral("PASSWORD")};
const QStringList kOleDbSource{QStringLiteral("Data Source"), QStringLiteral("Server")};
const QStringList kOleDbCatalog{QStringLiteral("Initial Catalog"), QStringLiteral("Database")};
const QStringList kOleDbUser{QStringLiteral("User ID"), QStringLiteral("UID")};
const QStringList kOleDbPassword{QStringLiteral("Password"), QStringLiteral("PWD")};

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Reads an enclosed value starting at the opening character; `pos` ends past
// the closing one, or at the end of the text when it is never closed.
QString readEnclosed(const QString &text, qsizetype &pos)
{
    const QChar opening = text[pos];
    const QChar closing = opening == QLatin1Char('{') ? QLatin1Char('}') : opening;
    QString value;
    ++pos;
    while (pos < text.size()) {
        if (text[pos] == closing) {
            if (pos + 1 < text.size() && text[pos + 1] == closing) {
                value += closing;
                pos += 2;
                continue;
            }
            ++pos;
            return value;
        }
        value += text[pos++];
    }
    return value;
}

bool providerIs(const QString &provider, const char *name)
{
    const QRegularExpression re(QStringLiteral("^%1(\\.\\d+)?$").arg(QRegularExpression::escape(QLatin1String(name))),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(provider).hasMatch();
}

QString odbcPair(const QString &key, const QString &value)
{
    return key + QLatin1Char('=') + ConnectionString::odbcValue(value) + QLatin1Char(';');
}

QString loginTimeoutOption(int seconds)
{
    return QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(seconds);
}

SqlConnectionSettings failure(const QString &error)
{
    SqlConnectionSettings s;
    s.error = error;
    return s;
}

} // namespace

QString ConnectionString::oracleDriverKey()
{
    return QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\TKV\\ORVANTE KVS\\ODBC");
}

QString ConnectionString::oracleDriverValueName()
{
    return QStringLiteral("OracleDriver");
}

QString ConnectionString::defaultOracleDriver()
{
    return QStringLiteral("Oracle 19 ODBC driver");
}

QString ConnectionString::oracleDriver()
{
    const auto v = RegistryFile().value(oracleDriverKey(), oracleDriverValueName());
    if (v && v->type == RegistryValue::String && !v->text.trimmed().isEmpty())
        return v->text.trimmed();
    return defaultOracleDriver();
}

ConnectionString::ConnectionString(const QString &text)
    : m_text(text)
{
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype eq = text.indexOf(QLatin1Char('='), pos);
        const qsizetype semi = text.indexOf(QLatin1Char(';'), pos);
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // a part without a value carries nothing
            if (semi < 0)
                break;
            pos = semi + 1;
            continue;
        }
        const QString key = text.mid(pos, eq - pos).trimmed();
        pos = eq + 1;
        while (pos < text.size() && isBlank(text[pos]))
            ++pos;
        QString value;
        if (pos < text.size()
            && (text[pos] == QLatin1Char('{') || text[pos] == QLatin1Char('"') || text[pos] == QLatin1Char('\''))) {
            value = readEnclosed(text, pos);
            const qsizetype next = text.indexOf(QLatin1Char(';'), pos);
            pos = next < 0 ? text.size() : next + 1;
        } else {
            const qsizetype next = text.indexOf(QLatin1Char(';'), pos);
            const qsizetype end = next < 0 ? text.size() : next;
            value = text.mid(pos, end - pos).trimmed();
            pos = end + 1;
        }
        if (!key.isEmpty())
            setValue(key, value);
    }
}

QString ConnectionString::maskedText() const
{
    return maskSecrets(m_text);
}

bool ConnectionString::contains(const QString &key) const
{
    const QString k = key.trimmed();
    for (const auto &pair : m_pairs) {
        if (pair.first.compare(k, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString ConnectionString::value(const QString &key) const
{
    const QString k = key.trimmed();
    for (const auto &pair : m_pairs) {
        if (pair.first.compare(k, Qt::CaseInsensitive) == 0)
            return pair.second;
    }
    return QString();
}

QStringList ConnectionString::keys() const
{
    QStringList out;
    for (const auto &pair : m_pairs)
        out << pair.first;
    return out;
}

void ConnectionString::setValue(const QString &key, const QString &value)
{
    const QString k = key.trimmed();
    for (auto &pair : m_pairs) {
        if (pair.first.compare(k, Qt::CaseInsensitive) == 0) {
            pair.second = value;
            return;
        }
    }
    m_pairs.append({k, value});
}

QString ConnectionString::toString() const
{
    const bool odbc = !contains(QStringLiteral("Provider"));
    QStringList parts;
    for (const auto &[key, value] : m_pairs) {
        QString v = value;
        const bool enclose = v.contains(QLatin1Char(';')) || v.contains(QLatin1Char('{'))
            || v.contains(QLatin1Char('}')) || v.contains(QLatin1Char('"')) || v.contains(QLatin1Char('\''))
            || v != v.trimmed();
        if (enclose) {
            if (odbc)
                v = odbcValue(v);
            else
                v = QLatin1Char('"') + v.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
        }
        parts << key + QLatin1Char('=') + v;
    }
    return parts.join(QLatin1Char(';'));
}

ConnectionString::Kind ConnectionString::kind() const
{
    const QString provider = value(QStringLiteral("Provider")).trimmed();
    // MSDASQL is OLE DB over ODBC: the driver decides.
    if (!provider.isEmpty() && !providerIs(provider, "MSDASQL")) {
        if (providerIs(provider, "SQLOLEDB"))
            return Kind::SqlServer;
        if (providerIs(provider, "ORAOLEDB.ORACLE"))
            return Kind::Oracle;
        if (providerIs(provider, "VFPOLEDB"))
            return Kind::FoxPro;
        return Kind::Unknown;
    }
    const QString driver = value(QStringLiteral("Driver"));
    if (driver.contains(QLatin1String("MySQL"), Qt::CaseInsensitive)
        || driver.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive))
        return Kind::MySql;
    return Kind::Unknown;
}

DBType::Dialect ConnectionString::dialect() const
{
    switch (kind()) {
    case Kind::MySql:
        return DBType::Dialect::MySql;
    case Kind::SqlServer:
        return DBType::Dialect::SqlServer;
    case Kind::Oracle:
        return DBType::Dialect::Oracle;
    case Kind::FoxPro:
    case Kind::Unknown:
        break;
    }
    return DBType::Dialect::Other;
}

QString ConnectionString::keyPresent(const QStringList &synonyms) const
{
    for (const QString &key : synonyms) {
        if (contains(key))
            return key;
    }
    return synonyms.first();
}

QString ConnectionString::firstOf(const QStringList &keys) const
{
    for (const QString &key : keys) {
        if (contains(key))
            return value(key);
    }
    return QString();
}

ConnectionString ConnectionString::withCredentials(const QString &user, const QString &password) const
{
    ConnectionString out = *this;
    const bool mySql = kind() == Kind::MySql;
    if (!user.isEmpty())
        out.setValue(keyPresent(mySql ? kMySqlUser : kOleDbUser), user);
    if (!password.isEmpty())
        out.setValue(keyPresent(mySql ? kMySqlPassword : kOleDbPassword), password);
    if (!user.isEmpty() || !password.isEmpty())
        out.m_text = out.toString();
    return out;
}

QString ConnectionString::odbcValue(const QString &value)
{
    const bool enclose = value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('{'))
        || value.contains(QLatin1Char('}')) || value != value.trimmed();
    if (!enclose)
        return value;
    QString v = value;
    return QLatin1Char('{') + v.replace(QLatin1String("}"), QLatin1String("}}")) + QLatin1Char('}');
}

SqlConnectionSettings ConnectionString::translate(int connectTimeoutSeconds, const QString &oracleDriverName,
                                                  int readWriteTimeoutSeconds) const
{
    if (m_text.trimmed().isEmpty())
        return failure(QStringLiteral("The connection string is empty"));
    const int timeout = connectTimeoutSeconds > 0 ? connectTimeoutSeconds : DefaultConnectTimeout;
    switch (kind()) {
    case Kind::MySql:
        return translateMySql(timeout, readWriteTimeoutSeconds > 0 ? readWriteTimeoutSeconds : DefaultReadWriteTimeout);
    case Kind::SqlServer:
        return translateSqlServer(timeout);
    case Kind::Oracle:
        return translateOracle(timeout, oracleDriverName.isEmpty() ? oracleDriver() : oracleDriverName);
    case Kind::FoxPro:
        return failure(QStringLiteral("The Visual FoxPro provider \"%1\" is not supported on this platform")
                           .arg(value(QStringLiteral("Provider"))));
    case Kind::Unknown:
        break;
    }
    const QString provider = value(QStringLiteral("Provider"));
    if (!provider.isEmpty() && !providerIs(provider, "MSDASQL"))
        return failure(QStringLiteral("The database provider \"%1\" is not supported").arg(provider));
    const QString driver = value(QStringLiteral("Driver"));
    if (!driver.isEmpty())
        return failure(QStringLiteral("The ODBC driver \"%1\" is not supported").arg(driver));
    return failure(QStringLiteral("The connection string names no database provider or driver"));
}

SqlConnectionSettings ConnectionString::translateMySql(int timeout, int readWriteTimeout) const
{
    SqlConnectionSettings s;
    s.driver = QStringLiteral("QMYSQL");
    s.hostName = firstOf(kMySqlHost);
    if (s.hostName.isEmpty())
        s.hostName = QStringLiteral("localhost");
    s.port = DefaultMySqlPort;
    const QString port = value(QStringLiteral("PORT"));
    if (!port.isEmpty()) {
        bool ok = false;
        s.port = port.toInt(&ok);
        if (!ok || s.port < 1 || s.port > 65535)
            return failure(QStringLiteral("The port \"%1\" is not valid").arg(port));
    }
    s.databaseName = firstOf(kMySqlDatabase);
    s.userName = firstOf(kMySqlUser);
    s.password = firstOf(kMySqlPassword);
    QStringList options{QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(timeout),
                        QStringLiteral("MYSQL_OPT_READ_TIMEOUT=%1").arg(readWriteTimeout),
                        QStringLiteral("MYSQL_OPT_WRITE_TIMEOUT=%1").arg(readWriteTimeout)};
    // OPTION bit 2 of the ODBC driver: report rows matched, not rows changed.
    bool ok = false;
    const int flags = value(QStringLiteral("OPTION")).toInt(&ok);
    if (ok && (flags & 2))
        options << QStringLiteral("CLIENT_FOUND_ROWS");
    s.connectOptions = options.join(QLatin1Char(';'));
    // The schema's collation: text made by the statement itself (CAST(ID AS
    // CHAR)) then compares with the columns instead of failing as a mix.
    s.initStatements << QStringLiteral("SET NAMES utf8mb4 COLLATE utf8mb4_unicode_ci");
    return s;
}

QString ConnectionString::odbcCredentials() const
{
    QString pairs;
    const QString user = firstOf(kOleDbUser);
    if (!user.isEmpty())
        pairs += odbcPair(QStringLiteral("UID"), user);
    const QString password = firstOf(kOleDbPassword);
    if (!password.isEmpty())
        pairs += odbcPair(QStringLiteral("PWD"), password);
    return pairs;
}

SqlConnectionSettings ConnectionString::odbcSettings(const QString &odbc, int timeout)
{
    SqlConnectionSettings s;
    s.driver = QStringLiteral("QODBC");
    s.databaseName = odbc;
    s.connectOptions = loginTimeoutOption(timeout);
    return s;
}

SqlConnectionSettings ConnectionString::translateSqlServer(int timeout) const
{
    QString server = firstOf(kOleDbSource).trimmed();
    QString port = QString::number(DefaultSqlServerPort);
    QString instance;
    if (const qsizetype comma = server.indexOf(QLatin1Char(',')); comma >= 0) {
        port = server.mid(comma + 1).trimmed();
        server = server.left(comma).trimmed();
        bool ok = false;
        const int n = port.toInt(&ok);
        if (!ok || n < 1 || n > 65535)
            return failure(QStringLiteral("The port \"%1\" is not valid").arg(port));
    } else if (const qsizetype slash = server.indexOf(QLatin1Char('\\')); slash >= 0) {
        // a named instance: its port comes from the server's browser service
        instance = server.mid(slash + 1).trimmed();
        server = server.left(slash).trimmed();
        port.clear();
    }
    if (server.isEmpty() || server == QLatin1String(".") || server.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
        server = QStringLiteral("localhost");
    if (!instance.isEmpty())
        server += QLatin1Char('\\') + instance;

    QString odbc = QStringLiteral("DRIVER={FreeTDS};") + odbcPair(QStringLiteral("SERVER"), server);
    if (!port.isEmpty())
        odbc += odbcPair(QStringLiteral("PORT"), port);
    const QString catalog = firstOf(kOleDbCatalog);
    if (!catalog.isEmpty())
        odbc += odbcPair(QStringLiteral("DATABASE"), catalog);
    odbc += odbcCredentials();
    odbc += QStringLiteral("TDS_Version=7.4;ClientCharset=UTF-8");
    return odbcSettings(odbc, timeout);
}

SqlConnectionSettings ConnectionString::translateOracle(int timeout, const QString &driver) const
{
    QString odbc = QStringLiteral("DRIVER={") + QString(driver).replace(QLatin1String("}"), QLatin1String("}}"))
        + QStringLiteral("};");
    const QString source = firstOf(kOleDbSource);
    if (!source.isEmpty())
        odbc += odbcPair(QStringLiteral("DBQ"), source);
    odbc += odbcCredentials();
    odbc.chop(1);
    return odbcSettings(odbc, timeout);
}
