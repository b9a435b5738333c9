#pragma once

#include "common/DBType.h"

#include <QString>

// The texts of one statement in the three server dialects, chosen in one
// place by the DBType word:
//   const SqlText poll{.sqlServer = "SELECT TOP 5 ...", .oracle = "... ROWNUM < 6",
//                      .mySql = "... LIMIT 5"};
//   command.prepare(poll.forWord(dbType));
// Any other word gives the empty text, so a statement prepared from it fails.
struct SqlText {
    QString sqlServer;
    QString oracle;
    QString mySql;

    QString forDialect(DBType::Dialect dialect) const;
    QString forWord(const QString &dbTypeWord) const { return forDialect(DBType::dialectOf(dbTypeWord)); }

    // A table, column, sequence or procedure name, optionally schema-qualified
    // (A.B): letters, digits, '_', '$', '#', not starting with a digit. Names
    // are written into statement texts, so only such names are accepted.
    static bool isIdentifier(const QString &name);

    // The call of a stored procedure with `argumentCount` bound arguments:
    // MYSQL "CALL P(?, ?)", ORACLE "BEGIN P(?, ?); END;", SQL "EXEC P ?, ?".
    // Empty for another dialect or a name that is no identifier.
    static QString procedureCall(DBType::Dialect dialect, const QString &name, int argumentCount);
};
