#pragma once

#include <QtGlobal>

#include <functional>

// How a query's rows are copied into a result set: in chunks of chunkSize
// rows, reporting (rows so far, total) after each chunk and once at the end,
// where rows so far equals the total. The total is -1 while the driver cannot
// tell it in advance (ODBC). With yieldBetweenChunks the owner thread's
// events run between chunks (QCoreApplication::processEvents), so a long
// list does not freeze its thread; the command being fetched must not be
// executed again from such an event.
struct DbFetchOptions {
    int chunkSize = 500;
    bool yieldBetweenChunks = false;
    std::function<void(qint64 fetched, qint64 total)> progress;
};
