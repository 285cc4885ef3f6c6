#pragma once

// The patterns the benchmark measures: searches and replacements of the kind a web-page
// rewrite uses, each with its Tidewell flags and its std::regex form where there is one.

#include <span>

/// The text a case searches.
enum class BenchSubject {
    /// The web pages and English prose of the data folder.
    Pages,
    /// Prose in Russian and in Chinese, written for the benchmark (bench/prose_text.cpp).
    RussianProse,
    ChineseProse,
};

struct BenchCase {
    /// Short name for the table.
    const char* name;
    /// The pattern, the same for Tidewell and PCRE2.
    const char* pattern;
    /// Tidewell's compile flags; PCRE2's options follow from them (Pcre2Options).
    int flags;
    /// The ECMAScript form for std::regex, or null when std::regex cannot express the pattern.
    const char* stdPattern;
    /// Replace-all cases: the replacement in Tidewell's `$` syntax, the same replacement in
    /// PCRE2's and in std::regex's format syntax. All null for a search case.
    const char* replacement = nullptr;
    const char* pcre2Replacement = nullptr;
    const char* stdReplacement = nullptr;
    /// The text searched.
    BenchSubject subject = BenchSubject::Pages;

    bool IsReplace() const { return replacement != nullptr; }
};

/// Every case, in table order.
std::span<const BenchCase> BenchCases();
