#pragma once

#include "util/clsRegKey.h"

// The registry settings of the ERP database.
class clsRegORVANTE : public clsRegKey
{
public:
    clsRegORVANTE() : clsRegKey(QStringLiteral("TKV\\ORVANTE11")) {}
};
