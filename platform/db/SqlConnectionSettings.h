#pragma once

#include <QString>
#include <QStringList>

// What a stored connection string becomes for QtSql: the driver and the fields
// of a QSqlDatabase, plus statements to run right after the open. For QODBC
// the whole ODBC connection text, credentials included, is the database name.
struct SqlConnectionSettings {
    QString driver; // "QMYSQL" or "QODBC"; empty when error is set
    QString databaseName;
    QString hostName;
    int port = -1;
    QString userName;
    QString password;
    QString connectOptions;
    QStringList initStatements;
    QString error; // why the string cannot be opened here

    bool isValid() const { return error.isEmpty(); }

    // One-line text form with passwords masked, for logs and test tables.
    QString describe() const;
};
