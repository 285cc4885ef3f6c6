/*
 * Collects literals one of which begins every match of a node, recursing through the graph. A
 * literal gives itself, an alternation gives the starts of each branch, and a sequence gives those
 * of its first consuming item. An atomic group or a mandatory repetition gives those of its body.
 * CGraphFacts says which sequence items consume nothing. On false, `starts` may keep entries
 * appended before the failure.
 */
#include "regex/compiler/literal_starts.h"

namespace {

// Only ASCII letters have another case here; a caseless literal without one matches only its own
// bytes, so it can still serve as a start.
bool HasLetter(const CStrBuf& literal) {
    for (int i = 0; i < literal.Count(); ++i) {
        const char c = literal.CharAt(i);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool LiteralStartsOf(const CNode* node, CGraphFacts& facts, int most,
                     std::vector<std::string>& starts) {
    if (node == nullptr) {
        return false;
    }
    if (const auto* string = NodeAs<CStringNode>(node)) {
        if (string->backward != 0 || string->literal.Count() == 0 ||
            (string->ignoreCase != 0 && HasLetter(string->literal))) {
            return false;
        }
        // Checked before appending, so `starts` never exceeds `most`: with most 2, `a|b|c` fails
        // on `c`.
        if (static_cast<int>(starts.size()) >= most) {
            return false;
        }
        starts.emplace_back(string->literal.CStr(),
                            static_cast<std::size_t>(string->literal.Count()));
        return true;
    }
    if (const auto* alt = NodeAs<CAltNode>(node)) {
        if (alt->alternatives.Count() == 0) {
            return false;
        }
        for (int i = 0; i < alt->alternatives.Count(); ++i) {
            if (!LiteralStartsOf(alt->alternatives.data[i], facts, most, starts)) {
                return false;
            }
        }
        return true;
    }
    if (const auto* seq = NodeAs<CSeqNode>(node)) {
        if (seq->backward != 0) {
            return false;
        }
        // Position tests and capture marks consume nothing and leave the match's first bytes to
        // the first item that consumes; an item that may or may not consume leaves them open.
        for (int k = 0; k < seq->items.Count(); ++k) {
            const CNode* item = seq->items.data[k];
            const CNodeFacts itemFacts = facts.Of(item);
            // A look-around is zero-width without firstKnown, so it falls to the next test and
            // gives false.
            if (itemFacts.zeroWidth && itemFacts.firstKnown) {
                continue;
            }
            if (itemFacts.minLength <= 0) {
                return false;
            }
            return LiteralStartsOf(item, facts, most, starts);
        }
        // Every item is zero-width, so the sequence can match empty.
        return false;
    }
    if (const auto* atomic = NodeAs<CAtomicNode>(node)) {
        return LiteralStartsOf(atomic->node, facts, most, starts);
    }
    if (const auto* repeat = NodeAs<CRepeatNode>(node)) {
        // The first mandatory pass begins the match.
        return repeat->repeatCount >= 1 && LiteralStartsOf(repeat->node, facts, most, starts);
    }
    return false;
}
