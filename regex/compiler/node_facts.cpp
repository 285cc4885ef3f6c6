// Reading the facts of a node graph that the search shortcuts rest on (see node_facts.h).

#include "regex/compiler/node_facts.h"

#include <algorithm>

#include "regex/nodes/nodes.h"

namespace {

/// Longest prefix kept: enough for a fast substring search, short enough to stay cheap.
constexpr std::size_t kLongestPrefix = 64;

// With operands within kLongest (1 << 28) the sum fits in an int before it is clamped: kLongest +
// 5 gives kLongest.
int SaturatingAdd(int a, int b) {
    return std::min(a + b, CNodeFacts::kLongest);
}

// Division avoids forming an overflowing product: with length 3, any count from kLongest / 3 =
// 89478485 up saturates.
int SaturatingTimes(int count, int length) {
    if (length == 0 || count == 0) {
        return 0;
    }
    if (count >= CNodeFacts::kLongest / length) {
        return CNodeFacts::kLongest;
    }
    return count * length;
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char OtherCase(char c) {
    return static_cast<char>(c ^ 0x20);
}

/// Facts of a node that consumes nothing and reads nothing beyond its position's neighbours.
CNodeFacts ZeroWidthFacts() {
    // An empty `first` with firstKnown true lets a sequence look past the node, and a whole empty
    // prefix lets it keep collecting.
    CNodeFacts facts;
    facts.zeroWidth = true;
    facts.firstKnown = true;
    facts.prefixWhole = true;
    return facts;
}

/// Facts that bound nothing.
CNodeFacts UnknownFacts() {
    // Default facts: length 0, first unknown, prefix not whole, which stops an enclosing sequence
    // from collecting either past this node.
    return CNodeFacts();
}

CNodeFacts StringFacts(const CStringNode& node) {
    const int length = node.literal.Count();
    if (length == 0) {
        return ZeroWidthFacts();
    }
    CNodeFacts facts;
    facts.minLength = length;
    facts.firstKnown = true;
    facts.prefixWhole = true;
    for (int k = 0; k < length; ++k) {
        // The prefix stops at kLongestPrefix bytes; a longer literal keeps its first 64 and loses
        // prefixWhole.
        if (facts.prefix.size() >= kLongestPrefix) {
            facts.prefixWhole = false;
            facts.prefixFold.resize(facts.prefix.size());
            break;
        }
        // Run order: right to left the literal is consumed from its last character.
        const char c = node.literal.CharAt(node.backward != 0 ? length - 1 - k : k);
        if (k == 0) {
            facts.first.Add(static_cast<unsigned char>(c));
            if (node.ignoreCase != 0 && IsLetter(c)) {
                facts.first.Add(static_cast<unsigned char>(OtherCase(c)));
            }
        }
        // Caseless letters are stored lower-case with a fold flag: caseless `Q` gives `q` flagged
        // 1, while caseless `7` stays `7` flagged 0.
        if (node.ignoreCase != 0 && IsLetter(c)) {
            facts.prefix.push_back(static_cast<char>(c | 0x20));
            facts.prefixFold.push_back(1);
        } else {
            facts.prefix.push_back(c);
            facts.prefixFold.push_back(0);
        }
    }
    return facts;
}

// A prefix exists only when the set pins the byte, as one member or a letter pair like {A, a} that
// becomes `a` with fold flag 1. A set such as [0-9] leaves it empty and not whole.
CNodeFacts SingleByteFacts(const CByteSet& bytes) {
    CNodeFacts facts;
    facts.minLength = 1;
    facts.firstKnown = true;
    facts.first = bytes;
    unsigned char members[2] = {};
    const int count = bytes.Count();
    if (count == 1 && bytes.Members(members, 1) == 1) {
        facts.prefix.push_back(static_cast<char>(members[0]));
        facts.prefixFold.push_back(0);
        facts.prefixWhole = true;
    } else if (count == 2 && bytes.Members(members, 2) == 2 &&
               IsLetter(static_cast<char>(members[0])) && (members[0] ^ members[1]) == 0x20) {
        // A letter in both cases, as a caseless set holds it.
        facts.prefix.push_back(static_cast<char>(members[0] | 0x20));
        facts.prefixFold.push_back(1);
        facts.prefixWhole = true;
    }
    return facts;
}

}  // namespace

// Walks the items in run order, last to first for a backward sequence. `first` unites the sets of
// leading items up to the first one that always consumes, since an item of minLength 0 lets the
// next consume first. The first item that is not whole still adds its prefix before collection
// stops: `ab`, [0-9], `c` gives `ab`.
CNodeFacts CGraphFacts::SeqFacts(const CSeqNode& seq) {
    CNodeFacts facts = ZeroWidthFacts();
    bool collectingFirst = true;
    bool collectingPrefix = true;
    const int count = seq.items.Count();
    for (int k = 0; k < count; ++k) {
        const CNode* item = seq.items.data[seq.backward != 0 ? count - 1 - k : k];
        const CNodeFacts itemFacts = Of(item);
        facts.minLength = SaturatingAdd(facts.minLength, itemFacts.minLength);
        facts.zeroWidth = facts.zeroWidth && itemFacts.zeroWidth;
        if (collectingFirst) {
            if (!itemFacts.firstKnown) {
                facts.firstKnown = false;
                collectingFirst = false;
            } else {
                facts.first.AddAll(itemFacts.first);
                // An item that always consumes holds the first byte; later items never do.
                collectingFirst = itemFacts.minLength == 0;
            }
        }
        if (collectingPrefix) {
            facts.prefix += itemFacts.prefix;
            facts.prefixFold += itemFacts.prefixFold;
            if (!itemFacts.prefixWhole || facts.prefix.size() > kLongestPrefix) {
                facts.prefixWhole = false;
                collectingPrefix = false;
            }
        }
    }
    // Collection stops one item after the prefix passes 64 bytes, so the surplus is cut here and
    // the prefix is no longer whole.
    if (facts.prefix.size() > kLongestPrefix) {
        facts.prefix.resize(kLongestPrefix);
        facts.prefixFold.resize(kLongestPrefix);
        facts.prefixWhole = false;
    }
    return facts;
}

// Combines branch by branch: shortest length, union of first sets, and the longest common prefix
// where byte and fold flag both agree; `abc|abd` gives `ab`, not whole.
CNodeFacts CGraphFacts::AltFacts(const CAltNode& alt) {
    const int count = alt.alternatives.Count();
    if (count == 0) {
        return ZeroWidthFacts();
    }
    CNodeFacts facts = Of(alt.alternatives.data[0]);
    for (int i = 1; i < count; ++i) {
        const CNodeFacts other = Of(alt.alternatives.data[i]);
        facts.minLength = std::min(facts.minLength, other.minLength);
        facts.zeroWidth = facts.zeroWidth && other.zeroWidth;
        facts.firstKnown = facts.firstKnown && other.firstKnown;
        facts.first.AddAll(other.first);
        std::size_t common = 0;
        while (common < facts.prefix.size() && common < other.prefix.size() &&
               facts.prefix[common] == other.prefix[common] &&
               facts.prefixFold[common] == other.prefixFold[common]) {
            ++common;
        }
        // Whole only when every branch is whole and all prefixes are equal, as in `ab|ab`.
        facts.prefixWhole = facts.prefixWhole && other.prefixWhole &&
                            common == facts.prefix.size() && common == other.prefix.size();
        facts.prefix.resize(common);
        facts.prefixFold.resize(common);
    }
    return facts;
}

/// A repetition of `body` with `minimum` mandatory passes and at most `maximum` in all.
CNodeFacts CGraphFacts::RepeatFacts(const CNode* body, int minimum, int maximum) {
    // A zero-width body stays zero-width however often it repeats; a body with unknown first, such
    // as a look-around, keeps its own facts so enclosing sequences still stop at it.
    const CNodeFacts bodyFacts = Of(body);
    if (bodyFacts.zeroWidth) {
        return bodyFacts.firstKnown ? ZeroWidthFacts() : bodyFacts;
    }
    CNodeFacts facts;
    facts.minLength = SaturatingTimes(minimum, bodyFacts.minLength);
    facts.firstKnown = bodyFacts.firstKnown;
    facts.first = bodyFacts.first;
    // With no mandatory pass the repetition may match empty: length 0, so an enclosing sequence
    // also collects `first` from the next item, and no prefix.
    if (minimum <= 0) {
        return facts;
    }
    // Only the first pass's prefix is certain when the body does not consume exactly it.
    if (!bodyFacts.prefixWhole) {
        facts.prefix = bodyFacts.prefix;
        facts.prefixFold = bodyFacts.prefixFold;
        return facts;
    }
    // Every mandatory pass consumes the whole body prefix.
    for (int pass = 0; pass < minimum && facts.prefix.size() <= kLongestPrefix; ++pass) {
        facts.prefix += bodyFacts.prefix;
        facts.prefixFold += bodyFacts.prefixFold;
    }
    // Whole only for an exact count: (ab){3} is whole, (ab){3,5} is not.
    facts.prefixWhole = minimum == maximum && facts.prefix.size() <= kLongestPrefix;
    if (facts.prefix.size() > kLongestPrefix) {
        facts.prefix.resize(kLongestPrefix);
        facts.prefixFold.resize(kLongestPrefix);
    }
    return facts;
}

// For a set or named class the bytes are copied even when its table is not filled; the flag
// decides the result.
bool IsSingleByteNode(const CNode* node, CByteSet& bytes, int& step) {
    if (const auto* set = NodeAs<CCharSetNode>(node)) {
        step = set->backward != 0 ? -1 : 1;
        bytes = set->matchedBytes;
        return set->hasMatchedBytes != 0;
    }
    if (const auto* named = NodeAs<CPosixNode>(node)) {
        step = named->backward != 0 ? -1 : 1;
        bytes = named->matchedBytes;
        return named->hasMatchedBytes != 0;
    }
    if (const auto* string = NodeAs<CStringNode>(node)) {
        if (string->literal.Count() != 1) {
            return false;
        }
        step = string->backward != 0 ? -1 : 1;
        const char c = string->literal.CharAt(0);
        bytes = CByteSet();
        bytes.Add(static_cast<unsigned char>(c));
        if (string->ignoreCase != 0 && IsLetter(c)) {
            bytes.Add(static_cast<unsigned char>(OtherCase(c)));
        }
        return true;
    }
    return false;
}

// A named class is recomputed on each call over all 256 byte values; a negative class keeps the
// bytes its classifier rejects. A set is filled once, then skipped.
void FillByteTable(CNode* node) {
    if (auto* named = NodeAs<CPosixNode>(node)) {
        CByteSet bytes;
        for (int b = 0; b < 256 && named->classify != nullptr; ++b) {
            const bool inClass = named->classify(b) != 0;
            if (inClass == (named->positive != 0)) {
                bytes.Add(static_cast<unsigned char>(b));
            }
        }
        named->matchedBytes = bytes;
        named->hasMatchedBytes = 1;
        return;
    }
    auto* set = NodeAs<CCharSetNode>(node);
    if (set == nullptr || set->hasMatchedBytes != 0) {
        return;
    }
    // Members as the set tests them: ranges of unsigned byte values, single characters, classes.
    CByteSet members;
    for (int i = 0; i + 1 < set->ranges.Count(); i += 2) {
        const int low = static_cast<unsigned char>(set->ranges.CharAt(i));
        const int high = static_cast<unsigned char>(set->ranges.CharAt(i + 1));
        members.AddRange(low, high);
    }
    for (int i = 0; i < set->chars.Count(); ++i) {
        members.Add(static_cast<unsigned char>(set->chars.CharAt(i)));
    }
    for (int i = 0; i < set->classes.Count(); ++i) {
        CNode* member = set->classes.data[i];
        FillByteTable(member);
        CByteSet memberBytes;
        int step = 1;
        // On this early return `hasMatchedBytes` stays 0, so IsSingleByteNode reports the set as
        // not single-byte.
        if (!IsSingleByteNode(member, memberBytes, step)) {
            return;  // a member the table cannot hold: the set keeps testing its members
        }
        members.AddAll(memberBytes);
    }
    set->matchedBytes = set->positive != 0 ? members : members.Complement();
    set->hasMatchedBytes = 1;
}

// Only composite nodes are memoised in `known`, keyed by address; leaves are cheap to read afresh.
CNodeFacts CGraphFacts::Of(const CNode* node) {
    const bool composite = NodeAs<CSeqNode>(node) != nullptr || NodeAs<CAltNode>(node) != nullptr ||
                           NodeAs<CRepeatNode>(node) != nullptr ||
                           NodeAs<CAtomicNode>(node) != nullptr;
    if (!composite) {
        return Read(node);
    }
    const auto found = known.find(node);
    if (found != known.end()) {
        return found->second;
    }
    CNodeFacts facts = Read(node);
    known.emplace(node, facts);
    return facts;
}

CNodeFacts CGraphFacts::Read(const CNode* node) {
    if (node == nullptr) {
        return UnknownFacts();
    }
    CByteSet bytes;
    int step = 1;
    // Strings skip this test so that every literal, even of one character, gets StringFacts.
    if (NodeAs<CStringNode>(node) == nullptr && IsSingleByteNode(node, bytes, step)) {
        return SingleByteFacts(bytes);
    }
    if (const auto* string = NodeAs<CStringNode>(node)) {
        return StringFacts(*string);
    }
    if (const auto* seq = NodeAs<CSeqNode>(node)) {
        return SeqFacts(*seq);
    }
    if (const auto* alt = NodeAs<CAltNode>(node)) {
        return AltFacts(*alt);
    }
    if (const auto* atomic = NodeAs<CAtomicNode>(node)) {
        return Of(atomic->node);
    }
    // The repetitions, most derived kinds first.
    if (const auto* greedy = NodeAs<CGreedyNode>(node)) {
        // Summed in long long so a large extra count cannot overflow int before it is clamped to
        // kUnbounded.
        const long long maximum = static_cast<long long>(greedy->repeatCount) + greedy->extra;
        return RepeatFacts(greedy->node, greedy->repeatCount,
                           static_cast<int>(std::min<long long>(maximum, CRepeatNode::kUnbounded)));
    }
    if (const auto* lazy = NodeAs<CLazyNode>(node)) {
        const long long maximum = static_cast<long long>(lazy->repeatCount) + lazy->extra;
        return RepeatFacts(lazy->node, lazy->repeatCount,
                           static_cast<int>(std::min<long long>(maximum, CRepeatNode::kUnbounded)));
    }
    // Tested last because NodeAs<CRepeatNode> accepts every repetition kind; only a plain
    // repetition, with exactly repeatCount passes, reaches here.
    if (const auto* repeat = NodeAs<CRepeatNode>(node)) {
        return RepeatFacts(repeat->node, repeat->repeatCount, repeat->repeatCount);
    }
    const NodeKind kind = node->Kind();
    if (kind == NodeKind::kCapture || kind == NodeKind::kAnchor || kind == NodeKind::kSearchStart ||
        kind == NodeKind::kEmpty) {
        return ZeroWidthFacts();
    }
    if (kind == NodeKind::kAssert) {
        // Consumes nothing, but looks at text the shortcuts do not follow: a look-behind reads
        // before the match. Nothing before the first consumed byte is bounded past it.
        CNodeFacts facts;
        // With firstKnown and prefixWhole false, an enclosing sequence stops collecting both
        // `first` and the prefix at a look-around.
        facts.zeroWidth = true;
        return facts;
    }
    // Back-references, conditionals, calls and anything else: unknown.
    return UnknownFacts();
}
