#pragma once

#include <QString>
#include <QStringList>

// Splits an SQL script as the mariadb command-line client does: statements end
// at the current delimiter (";" until a "DELIMITER" line changes it), outside
// quoted texts, quoted names and comments. Comments are dropped; a statement
// keeps its own text otherwise, so procedure bodies reach the server whole.
class SqlScript
{
public:
    static QStringList split(const QString &script);

    // The file's statements; empty with errorText set when it cannot be read.
    static QStringList readFile(const QString &path, QString *errorText = nullptr);
};
