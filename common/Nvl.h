#pragma once

#include <QString>
#include <QVariant>

// The value, or the default text when the value is Null (a database field's
// Null, or no value at all). An empty text, 0 or false are values, not Null.
QVariant Nvl(const QVariant &value, const QString &defaultText = QString());
