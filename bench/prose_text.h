#pragma once

// Prose in scripts other than Latin, written for the benchmark: pages in Russian or Chinese are
// ordinary pages, and searches in them meet UTF-8 lead bytes at nearly every character.

#include <cstddef>

#include "bench/bench_cases.h"
#include "bench/bench_text.h"

/// A few paragraphs of `subject` (not `BenchSubject::Pages`) repeated and cut to `size` bytes
/// on a character boundary.
BenchText MakeProseText(BenchSubject subject, std::size_t size);
