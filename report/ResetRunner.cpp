#include "report/ResetRunner.h"

namespace {

QString cell(const RowSetModel &grid, int row, const QString &key)
{
    return grid.text(row, grid.columnOf(key));
}

void write(RowSetModel &grid, int row, const QString &key, const QString &text)
{
    grid.setFieldValue(row, grid.columns().value(grid.columnOf(key)).field, text);
}

} // namespace

ResetRunner::Outcome ResetRunner::run(RowSetModel &grid, FailedMessageStore &store, StatusCounters &counters,
                                      const Hooks &hooks)
{
    Outcome outcome;
    const int rows = grid.rowCount();
    try {
        for (int row = 0; row < rows; ++row) {
            if (cell(grid, row, QStringLiteral("MESSAGE_STATUS")) == u"2") {
                bool whole = false;
                const qint32 id = cell(grid, row, QStringLiteral("ID")).toInt(&whole);
                if (!whole)
                    throw ErrorException(13, QStringLiteral("Type mismatch"), QStringLiteral("QOVAMessageReport"));
                if (store.resetFailed(id)) {
                    write(grid, row, QStringLiteral("MESSAGE_STATUS"), QStringLiteral("0"));
                    write(grid, row, QStringLiteral("MESSAGE_STATUSTEXT"), QStringLiteral("Unsent"));
                    write(grid, row, QStringLiteral("TRY_COUNT"), QStringLiteral("0"));
                    --counters.FailedCount;
                    ++counters.UnsentCount;
                    ++outcome.reset;
                } else {
                    ++outcome.changedState;
                }
            }
            if (hooks.progress)
                hooks.progress(row + 1);
            if (hooks.stopAfterRow && hooks.stopAfterRow()) {
                outcome.stopped = true;
                break;
            }
        }
    } catch (const ErrorException &e) {
        outcome.error = e.record();
    }
    return outcome;
}

QString ResetRunner::changedStateLine(int count)
{
    return QStringLiteral("Reset of failed messages: ") + QString::number(count)
        + QStringLiteral(" message(s) had changed state and were not reset.");
}
