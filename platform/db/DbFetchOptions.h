#pragma once

#include <QtGlobal>

#include <functional>

class DbResultSet;

// How a query's rows are copied into a result set: in chunks of chunkSize
// rows, reporting (rows so far, total) after each chunk and once at the end,
// where rows so far equals the total. The total is -1 while the driver cannot
// tell it in advance (ODBC). With yieldBetweenChunks the owner thread's
// events run between chunks (QCoreApplication::processEvents), so a long
// list does not freeze its thread; the command being fetched must not be
// executed again from such an event.
//
// With chunkRows each chunk (the last one may be shorter) goes to it as a
// result set of its own, before its progress report, and the fetch's result
// keeps the fields but no rows. chunkRows returning false ends the fetch as
// cancelled: no further rows are read and the fetch fails with
// DbFetchOptions::CancelledText.
struct DbFetchOptions {
    static constexpr auto CancelledText = "The fetch was cancelled";

    int chunkSize = 500;
    bool yieldBetweenChunks = false;
    std::function<void(qint64 fetched, qint64 total)> progress;
    std::function<bool(DbResultSet &&chunk)> chunkRows;
};
