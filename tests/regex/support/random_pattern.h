#pragma once

// Seeded generators of random patterns and texts for robustness and differential tests.
//
// The patterns come from a grammar of the engine's whole syntax, with now and then a
// malformed piece (an unclosed group or set, a stray `)`, a dangling backslash ...). The
// engine reports no pattern errors, so every generated pattern must compile and every search
// on it must end. The same seed gives the same patterns and texts.

#include <random>
#include <string>

#include "regex/work_limits.h"

namespace regex_test {

/// A random pattern whose groups nest at most `maxDepth` deep (0: no groups at all).
std::string RandomPattern(std::mt19937& random, int maxDepth);

/// A random text of 0 to `maxLength` bytes over a small alphabet: a few letters of both
/// cases, digits, space, `<>("'/`, line feed, carriage return and, now and then, a NUL byte.
std::string RandomText(std::mt19937& random, int maxLength);

/// A random replacement text: literal pieces and every kind of `$` placeholder, some of
/// them referring to groups or names that do not exist.
std::string RandomReplacement(std::mt19937& random);

/// A random combination of the compile flags DOT_ALL, LINE_ANCHORS, SEARCH_ANCHOR,
/// CASELESS, BACKWARD and FREE_SPACING.
int RandomFlags(std::mt19937& random);

/// Work limits far below the defaults: a random pattern that backtracks without end then stops
/// after a few milliseconds, while the ordinary ones take a few hundred steps on short texts.
CWorkLimits SmallWorkLimits();

/// Printable form of a pattern or text for failure messages: control bytes as \xNN.
std::string Visible(const std::string& bytes);

}  // namespace regex_test
