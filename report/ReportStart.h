#pragma once

#include "report/ReportProgram.h"

// The report program's start procedure, up to the criteria window.
class ReportStart
{
public:
    enum class Outcome {
        ShowWindow,   // the state is set; show the criteria window
        EndSilently,  // no server connection string: exit status 0
        Failed,       // told to the user and logged where possible: exit status 1
    };

    static constexpr auto LogFileName = "QOVAMessageReport.log";

    static Outcome run(ReportProgram &program);
};
