/*
 * Returns getrusage's ru_maxrss for this process, its peak resident set.
 */
#include "bench/memory_use.h"

#include <sys/resource.h>

long PeakResidentKilobytes() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
