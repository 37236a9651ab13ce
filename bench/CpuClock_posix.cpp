// POSIX: the thread's own processor-time clock.
#include "bench/CpuClock.h"

#include <time.h>

double ThreadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}
