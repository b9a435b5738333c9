#pragma once

#include <sys/resource.h>

// This process's CPU time and peak resident memory, as the benchmarks report them.
namespace ProcessUsage {

// user + system seconds so far
inline double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

// the maximum resident set so far
inline double peakRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0; // kilobytes on Linux
}

} // namespace ProcessUsage
