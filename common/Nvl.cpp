#include "common/Nvl.h"

QVariant Nvl(const QVariant &value, const QString &defaultText)
{
    return value.isNull() ? QVariant(defaultText) : value;
}
