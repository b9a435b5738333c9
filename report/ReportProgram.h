#pragma once

#include "server/console/IBaseData.h"
#include "util/clsUtility.h"

#include <QString>

#include <memory>

// The program's state for the whole run, set once by ReportStart.
struct ReportProgram {
    clsUtility gUtility;
    QString gLogFile;
    QString gDBString;
    QString gDBType; // upper-cased
    std::unique_ptr<IBaseData> gBaseData;
};
