#pragma once

// What a pattern says that its writer may not have meant. The engine gives every pattern a fixed
// reading and reports nothing; this reads the pattern text the way the engine does and reports
// where it is malformed (with the reading it gets) and where it uses syntax that Perl and PCRE2
// read differently or refuse. It compiles nothing and changes nothing about matching.

#include <string>
#include <string_view>
#include <vector>

/// What kind of thing a finding reports.
enum class FindingKind {
    /// The pattern is malformed here: a writer most likely meant something else.
    Malformed,
    /// Well formed here, but Perl and PCRE2 read it differently or refuse it.
    ReadDifferently,
};

/// One finding in a pattern.
struct PatternFinding {
    FindingKind kind = FindingKind::Malformed;
    /// Byte offset of the construct in the pattern, from 0.
    int position = 0;
    /// What is wrong or different, in one phrase ("the group is not closed").
    std::string problem;
    /// How the engine reads the construct ("the end of the pattern closes it").
    std::string reading;
};

/// The findings of `pattern` compiled with the engine's compile `flags` (FREE_SPACING and
/// SEARCH_ANCHOR change what is read), in pattern order. A pattern with none gives an empty list.
std::vector<PatternFinding> FindPatternFindings(std::string_view pattern, int flags);

/// True when some finding is Malformed.
bool HasMalformedFinding(const std::vector<PatternFinding>& findings);

/// One line for a finding: "column 4: the group name has no closing > (read as: ...)"; columns
/// count bytes from 1.
std::string DescribeFinding(const PatternFinding& finding);
