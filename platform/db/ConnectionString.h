#pragma once

#include "common/DBType.h"
#include "platform/db/SqlConnectionSettings.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// A connection string in the ADO/ODBC forms the system stores:
//   "Driver={MySQL ODBC 3.51 Driver};SERVER=h;DATABASE=d;UID=u;PWD=p;PORT=n;OPTION=3"
//   "Provider=SQLOLEDB.1;Password=p;User ID=u;Initial Catalog=d;Data Source=h[,port|\instance]"
//   "Provider=ORAOLEDB.ORACLE.1;User ID=u;Password=p;Data Source=tns;Persist Security Info=False"
//   "Provider=VFPOLEDB.1;..." (recognised, but cannot be opened here)
// Pairs are separated by ';'. Keys match without regard to case or the blanks
// around them; values are trimmed unless enclosed in braces ({a;b}, "}}" for
// '}') or quotes ("a;b" or 'a;b', the quote doubled inside). When a key is
// given twice, the last value counts, as with OLE DB.
class ConnectionString
{
public:
    enum class Kind { Unknown, MySql, SqlServer, Oracle, FoxPro };

    static constexpr int DefaultConnectTimeout = 15; // seconds, as ADO's
    // Seconds a MySQL connection waits for one read or write of the server:
    // a server that stops answering then fails the call as a lost connection
    // instead of holding its caller for ever.
    static constexpr int DefaultReadWriteTimeout = 30;
    static constexpr int DefaultMySqlPort = 3306;
    static constexpr int DefaultSqlServerPort = 1433;

    // Registry setting naming the Oracle ODBC driver (as in odbcinst.ini).
    static QString oracleDriverKey();       // HKEY_LOCAL_MACHINE\SOFTWARE\TKV\ORVANTE KVS\ODBC
    static QString oracleDriverValueName(); // OracleDriver
    static QString defaultOracleDriver();   // Oracle 19 ODBC driver
    // The registry value, read now; the default when it is missing or empty.
    static QString oracleDriver();

    ConnectionString() = default;
    explicit ConnectionString(const QString &text);

    // The text as given; masked: with the Password/PWD values replaced.
    QString text() const { return m_text; }
    QString maskedText() const;

    bool contains(const QString &key) const;
    QString value(const QString &key) const; // empty when absent
    QStringList keys() const;                // as spelled, in order
    // Replaces the value of an existing key (keeping its spelling) or appends it.
    void setValue(const QString &key, const QString &value);
    // The pairs joined again, values enclosed where they need it.
    QString toString() const;

    Kind kind() const;
    DBType::Dialect dialect() const; // FoxPro and Unknown: Other

    // ADO's Open(ConStr, user, password): non-empty arguments replace the
    // string's user and password.
    ConnectionString withCredentials(const QString &user, const QString &password) const;

    // The QtSql form. An empty oracleDriverName reads the registry setting.
    // The read and write time-out applies to MySQL connections.
    SqlConnectionSettings translate(int connectTimeoutSeconds = DefaultConnectTimeout,
                                    const QString &oracleDriverName = QString(),
                                    int readWriteTimeoutSeconds = DefaultReadWriteTimeout) const;

    // An ODBC attribute value, in braces when it holds ';', braces or outer blanks.
    static QString odbcValue(const QString &value);

private:
    QString firstOf(const QStringList &keys) const;
    QString keyPresent(const QStringList &synonyms) const;
    SqlConnectionSettings translateMySql(int timeout, int readWriteTimeout) const;
    SqlConnectionSettings translateSqlServer(int timeout) const;
    SqlConnectionSettings translateOracle(int timeout, const QString &driver) const;
    // The UID and PWD pairs of an ODBC text, each when given.
    QString odbcCredentials() const;
    static SqlConnectionSettings odbcSettings(const QString &odbc, int timeout);

    QString m_text;
    QList<QPair<QString, QString>> m_pairs; // key as spelled, value unquoted
};
