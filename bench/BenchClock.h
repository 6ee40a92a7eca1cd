#pragma once

#include <ctime>

// CPU time of the calling thread in milliseconds: on a loaded machine wall time also counts the waits for a
// core, so the benchmarks report both.
inline double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}
