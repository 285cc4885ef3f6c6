#pragma once

#include <chrono>
#include <limits>

/// The shortest wall-clock time, in seconds, of `runs` runs of `work`: the best run is the
/// one least disturbed by other work on the machine.
template <typename Work>
double BestOfSeconds(int runs, Work&& work) {
    double best = std::numeric_limits<double>::infinity();
    for (int run = 0; run < runs; ++run) {
        const auto started = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        if (took.count() < best) {
            best = took.count();
        }
    }
    return best;
}
