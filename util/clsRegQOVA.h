#pragma once

#include "util/clsRegKey.h"

// The registry settings of the server database.
class clsRegQOVA : public clsRegKey
{
public:
    clsRegQOVA() : clsRegKey(QStringLiteral("TKV\\ORVANTE KVS")) {}
};
