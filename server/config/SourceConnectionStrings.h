#pragma once

#include <QString>

struct JobEditorState;
struct ParsedConnection;

// The job editor's source database connection: the three stored string
// forms, reading a stored string back into the page's fields, and the
// connection test that sets the editor's SourceConnectionString and
// SourceDBType.
class SourceConnectionStrings
{
public:
    enum Kind { Oracle = 0, SqlServer = 1, MySql = 2 };

    // The fields of the three kinds, as the page holds them.
    struct Fields {
        int kind = Oracle;
        QString oracleUser;
        QString oraclePassword;
        QString oracleHost;
        QString oracleService;
        QString oraclePort;
        QString sqlServer;
        QString sqlCatalog;
        QString sqlUser;
        QString sqlPassword;
        QString mysqlServer;
        QString mysqlDatabase;
        QString mysqlPort = QStringLiteral("3306");
        QString mysqlUid;
        QString mysqlPassword;

        bool operator==(const Fields &) const = default;
    };

    enum class ParseResult {
        TooFewParts, // "Data source is not valid."
        FoxPro,      // not supported here
        Filled,      // one of the three kinds: the fields are to be tested
        OtherKind,   // nothing filled or tested
    };

    static const QString OracleDescriptorTemplate;
    static QString kindWord(int kind); // "ORACLE", "SQL", "MYSQL"

    static QString oracle(const QString &user, const QString &password, const QString &host,
                          const QString &service, const QString &port);
    static QString sqlServer(const QString &server, const QString &database, const QString &user,
                             const QString &password);
    // A blank port gives "3306".
    static QString mySql(const QString &server, const QString &database, const QString &user,
                         const QString &password, const QString &port);
    // The form of the kind word (upper-cased); "" for any other word.
    static QString build(const QString &kindWord, const QString &server, const QString &database,
                         const QString &user, const QString &password, const QString &port,
                         const QString &service);

    // A new job's page: the kind of the server database chosen, its fields
    // filled from the server's settings, the other kinds' fields blank.
    static Fields serverDefaults(const QString &serverDbType, const ParsedConnection &server);

    // Fills `fields` from a stored string; leaves them unchanged unless Filled.
    static ParseResult ParseSourceConnectionString(const QString &text, const QString &kindWord, Fields &fields);
    // 1 host, 2 service name, 3 port of an Oracle descriptor; "" when missing.
    static QString GetOracleInfo(const QString &descriptor, int part);

    // Opens a connection of its own with the kind's string. Success sets the
    // state's string and kind word (and, with showMessage, says so); failure
    // empties both (and, with showMessage, shows the driver's masked text).
    static bool TestSourceConnection(JobEditorState &state, const QString &kindWord, const QString &server,
                                     const QString &database, const QString &user, const QString &password,
                                     bool showMessage, const QString &port = QString(),
                                     const QString &service = QString());
    // The test of the fields of fields.kind.
    static bool testFields(JobEditorState &state, const Fields &fields, bool showMessage);

    static QString unsupportedText(); // "Visual FoxPro sources are not supported on this platform."

private:
    // The kind and its fields from a parsed string; the other kinds' stay.
    static void fill(Fields &fields, Kind kind, const ParsedConnection &parts);
};
