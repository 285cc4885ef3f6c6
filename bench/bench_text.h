#pragma once

// The benchmark's subject text: the files of the benchmark data folder, concatenated and
// repeated in memory to a fixed size.

#include <string>

/// Where the data folder is: $TIDEWELL_BENCH_DATA when set, otherwise shared/bench-data
/// beside the repository (the folder that holds the repository also holds shared/).
std::string BenchDataFolder();

struct BenchText {
    /// The data files joined, repeated and cut to the size asked for.
    std::string text;
    /// Length of one copy of the joined files: the text repeats with this period.
    size_t period = 0;
};

/// pages.html and learnx.txt of `folder`, concatenated, repeated and cut to exactly `size`
/// bytes. Returns false and fills `error` when a file cannot be read or is empty.
bool LoadBenchText(const std::string& folder, size_t size, BenchText& bench, std::string& error);
