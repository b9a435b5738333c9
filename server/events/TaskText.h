#pragma once

#include <QString>

// The task's message text in the forms the ERP objects take.
namespace TaskText {

// The text as an SQL Server string expression: quoted, with every
// "<VARIABLE>" token turned into the variable's value.
QString ConvertTokensToSql(const QString &text);
QString removeCrLf(const QString &text);
// The expression the POS registration gets for the text and the recipients.
QString posExpression(const QString &messageText, const QString &recipientText);

// The editor shows line breaks as "\n"; the stored text has CR LF.
QString toStored(const QString &shown);
QString toShown(const QString &stored);

} // namespace TaskText
