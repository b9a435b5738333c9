#pragma once

#include "report/FailedMessageStore.h"
#include "report/StatusSummary.h"

#include "common/ErrorRecord.h"
#include "listing/RowSetModel.h"

#include <functional>
#include <optional>

// One run of "Reset Failed Messages" over the grid in its current order: each
// row showing state "2" is reset in the queue, and only when the queue still
// held it failed does the row read unsent and the counters move.
class ResetRunner
{
public:
    struct Hooks {
        std::function<void(int rowsDone)> progress;
        // After every row: lets pending events run; true leaves the loop.
        std::function<bool()> stopAfterRow;
    };

    struct Outcome {
        int reset = 0;
        int changedState = 0; // failed in the grid, no longer failed in the queue
        bool stopped = false;
        std::optional<ErrorRecord> error; // the run ended at a row
    };

    static Outcome run(RowSetModel &grid, FailedMessageStore &store, StatusCounters &counters, const Hooks &hooks);

    // "Reset of failed messages: n message(s) had changed state and were not reset."
    static QString changedStateLine(int count);
};
