#pragma once

#include <QString>

// text with the values of the Password and PWD keys of ADO/ODBC connection
// strings replaced by "***", for log lines and messages. Keys match without
// regard to case or surrounding blanks; values in braces ({a;b}) or quotes
// ("a;b", 'a;b') may hold ';'. Everything else is left as it is.
QString maskSecrets(const QString &text);
