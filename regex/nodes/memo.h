#pragma once

// Remembered failures: how a search of a pattern without back-references, calls and
// conditions keeps its time linear in the text times the pattern.
//
// Without those constructs, the ways a node finds at a position depend only on the node, the
// position and the text; captures never change them. A sequence's items from item k on
// therefore fail at a position for good once they have failed there, provided that what runs
// after the sequence is the same each time. It is the same for a sequence outside any loop of
// more than one byte per pass (up to the nearest look-around, atomic group or possessive or
// lazy loop, whose bodies are matched without remembering), and it is the same inside the body
// of one such greedy loop or exact count as long as the loop is in the same phase:
//
// - mandatory pass n (then the remaining passes, the optional ones and what follows the loop);
// - an optional pass reworked after its first way (then only what follows the loop, since a
//   reworked pass is kept as the last);
// - an optional pass looking for its first way: nothing is skipped in that phase, but a failure
//   found there, away from where the pass began, is a failure without any way and is recorded
//   for the rework phase.
//
// A loop whose body is not a sequence (an alternation, a loop of single bytes) is given a
// sequence of that one item when the pattern is compiled, so that its passes have rows too.
//
// A state where an optional pass began is never recorded: there an empty way, refused while the
// pass looks for its first way, may be taken later.
//
// The records are bits in `CMatchContext::memoTable` (regex/nodes/memo_table.h), one row per
// (sequence item, phase) and one bit per text position, kept only where a search failed, so
// that counted loops of any count have their phases; each such item has a second row for one-byte
// greedy loops
// ("every end from here on has failed"), and each greedy loop outside any other loop has one
// row for its optional passes ("every way of the optional passes from here has failed").
// The search driver sets the table up only once a search has done a lot of work, so small
// searches pay nothing; skipping a state known to fail never changes which match is found.

/// `CMatchContext::memoMode` while an optional pass looks for its first way.
inline constexpr int kMemoTakeMode = -1;
/// `CMatchContext::memoPassStart` outside optional passes.
inline constexpr int kMemoNoPassStart = -2;
