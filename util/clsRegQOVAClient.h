#pragma once

#include "util/clsRegKey.h"

// The registry settings of client installations.
class clsRegQOVAClient : public clsRegKey
{
public:
    clsRegQOVAClient() : clsRegKey(QStringLiteral("TKV\\ORVANTE KVS Client")) {}
};
