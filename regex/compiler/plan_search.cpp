// The search shortcuts, decided once the node graph is finished: byte tables for the set nodes,
// tight loops for repetitions of one byte, and the search plan (regex/search_plan.h).

#include <algorithm>
#include <string>
#include <vector>

#include "regex/compiler/lead_bytes.h"
#include "regex/compiler/literal_starts.h"
#include "regex/compiler/node_facts.h"
#include "regex/compiler/pattern_compiler.h"
#include "regex/compiler/plan_direct.h"
#include "regex/nodes/nodes.h"
#include "regex/regex.h"
#include "regex/search_shortcuts.h"

namespace {

/// Largest graph that gets shortcuts. Reading a graph costs about as much as building it; a
/// pattern this large (tens of thousands of nodes) is compiled as fast as before, unplanned.
constexpr int kMostPlannedNodes = 1 << 16;

/// The item of `seq` at run position `k`.
const CNode* RunItem(const CSeqNode& seq, int k) {
    const int count = seq.items.Count();
    return seq.items.data[seq.backward != 0 ? count - 1 - k : k];
}

/// The anchor that every match of `node` tests where it starts, before consuming anything.
int StartAnchor(const CNode* node, CGraphFacts& facts) {
    if (node == nullptr) {
        return CSearchPlan::kAnywhere;
    }
    if (const auto* anchor = NodeAs<CAnchorNode>(node)) {
        if (anchor->positive == 0) {
            return CSearchPlan::kAnywhere;
        }
        switch (anchor->kind) {
            case CAnchorNode::TextStart:
                return CSearchPlan::kTextStart;
            case CAnchorNode::TextEnd:
                return CSearchPlan::kTextEnd;
            case CAnchorNode::LineStart:
                return CSearchPlan::kLineStart;
            case CAnchorNode::LineEnd:
                return CSearchPlan::kLineEnd;
            default:
                return CSearchPlan::kAnywhere;
        }
    }
    if (node->Kind() == NodeKind::kSearchStart) {
        return CSearchPlan::kSearchStart;
    }
    if (const auto* seq = NodeAs<CSeqNode>(node)) {
        for (int k = 0; k < seq->items.Count(); ++k) {
            const CNode* item = RunItem(*seq, k);
            const int anchor = StartAnchor(item, facts);
            if (anchor != CSearchPlan::kAnywhere) {
                return anchor;
            }
            // Only an item that never moves leaves the next one at the match's start.
            if (!facts.Of(item).zeroWidth) {
                return CSearchPlan::kAnywhere;
            }
        }
        return CSearchPlan::kAnywhere;
    }
    if (const auto* alt = NodeAs<CAltNode>(node)) {
        const int count = alt->alternatives.Count();
        if (count == 0) {
            return CSearchPlan::kAnywhere;
        }
        const int anchor = StartAnchor(alt->alternatives.data[0], facts);
        for (int i = 1; i < count; ++i) {
            if (StartAnchor(alt->alternatives.data[i], facts) != anchor) {
                return CSearchPlan::kAnywhere;
            }
        }
        return anchor;
    }
    if (const auto* atomic = NodeAs<CAtomicNode>(node)) {
        return StartAnchor(atomic->node, facts);
    }
    if (const auto* repeat = NodeAs<CRepeatNode>(node)) {
        // The first mandatory pass starts where the repetition does.
        return repeat->repeatCount >= 1 ? StartAnchor(repeat->node, facts) : CSearchPlan::kAnywhere;
    }
    return CSearchPlan::kAnywhere;
}

/// The items of `node` in run order with nested sequences (capture groups among them) opened
/// up: matching them one after another is matching the node.
void FlattenRun(const CNode* node, std::vector<const CNode*>& items) {
    if (const auto* seq = NodeAs<CSeqNode>(node)) {
        for (int k = 0; k < seq->items.Count(); ++k) {
            FlattenRun(RunItem(*seq, k), items);
        }
        return;
    }
    items.push_back(node);
}

/// Facts of the items of `run` from `from` on, matched one after another: whether they must
/// consume (`minLength` above 0) and the bytes they can consume first.
CNodeFacts RestFacts(const std::vector<const CNode*>& run, std::size_t from, CGraphFacts& facts) {
    CNodeFacts rest;
    rest.firstKnown = true;
    for (std::size_t i = from; i < run.size(); ++i) {
        const CNodeFacts item = facts.Of(run[i]);
        if (!item.firstKnown) {
            rest.firstKnown = false;
            return rest;
        }
        rest.first.AddAll(item.first);
        if (item.minLength > 0) {
            rest.minLength = item.minLength;
            return rest;
        }
    }
    return rest;
}

/// Keeps in `plan` the position tests that the pattern's top sequence makes before it consumes
/// anything (such as a leading word boundary): they hold where any match starts.
void CollectStartTests(const std::vector<const CNode*>& run, CGraphFacts& facts,
                       CSearchPlan& plan) {
    for (const CNode* item : run) {
        if (const auto* anchor = NodeAs<CAnchorNode>(item)) {
            if (plan.startTestCount < CSearchPlan::kMostStartTests) {
                CSearchPlan::StartTest& test = plan.startTests[plan.startTestCount++];
                test.kind = anchor->kind;
                test.positive = anchor->positive;
            }
            continue;
        }
        if (!facts.Of(item).zeroWidth) {
            return;
        }
    }
}

/// Word boundaries tested where a match starts decide the byte beside that start once the
/// first byte is known to be a word character, or known not to be one.
void DecideOutsideBytes(const CByteSet& first, CSearchPlan& plan) {
    if (!plan.hasFirstBytes || plan.startTestCount == 0) {
        return;
    }
    static const CByteSet word = [] {
        CByteSet made;
        for (int b = 0; b < 256; ++b) {
            if (CAnchorNode::IsWordChar(static_cast<char>(b))) {
                made.Add(static_cast<unsigned char>(b));
            }
        }
        return made;
    }();
    const CByteSet notWord = word.Complement();
    CByteSet outside;
    const bool firstIsWord = !first.Intersects(notWord);
    const bool firstIsNotWord = !first.Intersects(word);
    for (int i = 0; i < plan.startTestCount; ++i) {
        const CSearchPlan::StartTest& test = plan.startTests[i];
        if (test.kind != CAnchorNode::WordBoundary || (!firstIsWord && !firstIsNotWord)) {
            continue;
        }
        // A boundary needs the other kind beside the first byte, a non-boundary the same kind;
        // outside the text reads as no word character.
        const bool outsideIsWord = firstIsWord != (test.positive != 0);
        const CByteSet& allowed = outsideIsWord ? word : notWord;
        if (plan.hasOutsideBytes) {
            CByteSet both;
            for (int b = 0; b < 256; ++b) {
                if (allowed.Contains(static_cast<unsigned char>(b)) &&
                    outside.Contains(static_cast<unsigned char>(b))) {
                    both.Add(static_cast<unsigned char>(b));
                }
            }
            outside = both;
        } else {
            outside = allowed;
            plan.hasOutsideBytes = true;
        }
        plan.outsideEdge = plan.outsideEdge && !outsideIsWord;
    }
    plan.outsideBytes = CByteTable(outside);
}

/// Keeps in `plan` the one-byte loop that every match begins with, when it never gives bytes
/// back and the item after it must start with a known byte.
void FindLeadingLoop(const std::vector<const CNode*>& run, CGraphFacts& facts,
                     const CByteSet& firstBytes, CSearchPlan& plan) {
    std::size_t k = 0;
    while (k < run.size() && facts.Of(run[k]).zeroWidth) {
        ++k;
    }
    if (k >= run.size()) {
        return;
    }
    const CRepeatNode* loop = NodeAs<CRepeatNode>(run[k]);
    const NodeKind kind = run[k]->Kind();
    if (loop == nullptr || loop->bytePasses == 0 || kind == NodeKind::kRepeat) {
        return;
    }
    const int extra = kind == NodeKind::kLazy ? static_cast<const CLazyNode*>(loop)->extra
                                              : static_cast<const CGreedyNode*>(loop)->extra;
    const CNodeFacts next = RestFacts(run, k + 1, facts);
    if (next.minLength <= 0 || !next.firstKnown) {
        return;
    }
    const CByteSet& loopBytes = loop->passBytes;
    // A loop that may give bytes back must not help by it: what follows cannot start with a
    // byte the loop takes. A possessive loop never gives back.
    if (kind != NodeKind::kPossessive && next.first.Intersects(loopBytes)) {
        return;
    }
    plan.hasLeadingLoop = true;
    plan.loopBytes = CByteTable(loop->passBytes);
    plan.loopMinimum = loop->repeatCount;
    const long long maximum = static_cast<long long>(loop->repeatCount) + extra;
    plan.loopMaximum = static_cast<int>(std::min<long long>(maximum, CRepeatNode::kUnbounded));
    plan.afterLoopBytes = CByteTable(next.first);
    // Scanning for the rarer side pays when the following bytes are much rarer than the bytes
    // a match can start with.
    constexpr double kMuchRarer = 4;
    if (plan.loopMaximum == CRepeatNode::kUnbounded && plan.hasFirstBytes && plan.prefix.empty() &&
        TypicalShare(next.first) * kMuchRarer < TypicalShare(firstBytes)) {
        // A whole run is never followed by a byte the loop takes.
        CByteSet following;
        for (int b = 0; b < 256; ++b) {
            const auto byte = static_cast<unsigned char>(b);
            if (next.first.Contains(byte) && !loopBytes.Contains(byte)) {
                following.Add(byte);
            }
        }
        plan.scanAfterLoop = true;
        plan.afterLoopScan.Assign(following);
    }
}

/// Marks in `plan` a leading unbounded one-byte loop, when nothing in the pattern depends on
/// where a match started (see `CSearchPlan::skipLeadingRun`).
void FindSkippableRun(const CBuf<CNode*>& allNodes, const std::vector<const CNode*>& run,
                      CSearchPlan& plan) {
    for (int i = 0; i < allNodes.Count(); ++i) {
        const NodeKind kind = (*allNodes.ItemPtr(i))->Kind();
        if (kind == NodeKind::kBackref || kind == NodeKind::kCond || kind == NodeKind::kCall) {
            return;
        }
    }
    // Capture marks before the loop only record where groups start, which nothing reads.
    std::size_t k = 0;
    while (k < run.size() && run[k]->Kind() == NodeKind::kCapture) {
        ++k;
    }
    if (k >= run.size()) {
        return;
    }
    const NodeKind kind = run[k]->Kind();
    if (kind != NodeKind::kGreedy && kind != NodeKind::kLazy && kind != NodeKind::kPossessive) {
        return;
    }
    const auto* loop = static_cast<const CRepeatNode*>(run[k]);
    const int extra = kind == NodeKind::kLazy ? static_cast<const CLazyNode*>(loop)->extra
                                              : static_cast<const CGreedyNode*>(loop)->extra;
    if (loop->bytePasses == 0 ||
        static_cast<long long>(loop->repeatCount) + extra < CRepeatNode::kUnbounded) {
        return;
    }
    plan.skipLeadingRun = true;
    plan.leadingRunBytes = CByteTable(loop->passBytes);
}

/// Most required bytes kept: enough for a fast substring search.
constexpr int kLongestRequired = 64;

/// Exact bytes that every match of a node consumes, in text order, and the fewest bytes the
/// node consumes in run order before them.
struct RequiredBytes {
    std::string bytes;
    int offset = 0;
};

/// Keeps the longer of `best` and `candidate`; the earlier one on a tie.
void KeepBetter(RequiredBytes& best, const RequiredBytes& candidate) {
    if (candidate.bytes.size() > best.bytes.size()) {
        best = candidate;
    }
}

RequiredBytes RequiredOf(const CNode* node, CGraphFacts& facts) {
    RequiredBytes none;
    if (node == nullptr) {
        return none;
    }
    if (const auto* string = NodeAs<CStringNode>(node)) {
        const CStrBuf& literal = string->literal;
        if (string->ignoreCase != 0) {
            for (int i = 0; i < literal.Count(); ++i) {
                const char c = literal.CharAt(i);
                if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
                    return none;
                }
            }
        }
        // A long literal is represented by its bytes nearest the match's start.
        const int kept = std::min(literal.Count(), kLongestRequired);
        const int from = string->backward != 0 ? literal.Count() - kept : 0;
        return RequiredBytes{std::string(literal.CStr() + from, static_cast<std::size_t>(kept)), 0};
    }
    if (const auto* seq = NodeAs<CSeqNode>(node)) {
        RequiredBytes best;
        int offset = 0;
        for (int k = 0; k < seq->items.Count(); ++k) {
            const CNode* item = RunItem(*seq, k);
            RequiredBytes inner = RequiredOf(item, facts);
            if (!inner.bytes.empty()) {
                inner.offset = std::min(inner.offset + offset, CNodeFacts::kLongest);
                KeepBetter(best, inner);
            }
            offset = std::min(offset + facts.Of(item).minLength, CNodeFacts::kLongest);
        }
        return best;
    }
    if (const auto* atomic = NodeAs<CAtomicNode>(node)) {
        return RequiredOf(atomic->node, facts);
    }
    if (const auto* repeat = NodeAs<CRepeatNode>(node)) {
        return repeat->repeatCount >= 1 ? RequiredOf(repeat->node, facts) : none;
    }
    CByteSet bytes;
    int step = 1;
    if (IsSingleByteNode(node, bytes, step) && bytes.Count() == 1) {
        unsigned char only = 0;
        bytes.Members(&only, 1);
        return RequiredBytes{std::string(1, static_cast<char>(only)), 0};
    }
    return none;
}

/// Keeps in `plan` the two lead bytes of `root` that are rarest together, when they are much
/// rarer than the first bytes and a scan for the literal prefix would test fewer bytes.
void ChooseLeadPair(const CNode* root, CSearchPlan& plan) {
    if (plan.prefix.size() >= 2) {
        return;
    }
    const CLeadBytes lead = LeadBytesOf(root);
    // Each offset's scan and share, read once for all the pairs.
    bool testable[CLeadBytes::kMostOffsets] = {};
    double shares[CLeadBytes::kMostOffsets] = {};
    bool present[CLeadBytes::kMostOffsets] = {};
    for (int k = 0; k < lead.known; ++k) {
        // Counted classes repeat one set at offset after offset: it is read once.
        if (k > 0 && lead.at[k] == lead.at[k - 1]) {
            present[k] = present[k - 1];
            testable[k] = testable[k - 1];
            shares[k] = shares[k - 1];
            continue;
        }
        present[k] = lead.at[k].Count() > 0;
        testable[k] = present[k] && CByteScan::VectorTestable(lead.at[k]);
        shares[k] = present[k] ? TypicalShare(lead.at[k]) : 0;
    }
    // Shares are in thousandths: a pair's share is their product over a thousand.
    constexpr double kMuchRarer = 4;
    double best = plan.hasFirstBytes ? TypicalShare(plan.firstBytes.Members()) : 1000.0;
    int first = -1;
    int second = -1;
    // The rarest pair of positions that `usable` allows, if much rarer than the best so far.
    const auto choosePair = [&](const auto& usable) {
        for (int i = 0; i < lead.known; ++i) {
            for (int j = i + 1; j < lead.known; ++j) {
                if (!usable[i] || !usable[j]) {
                    continue;
                }
                const double share = shares[i] * shares[j] / 1000.0;
                if (share * kMuchRarer < best) {
                    best = share * kMuchRarer;
                    first = i;
                    second = j;
                }
            }
        }
    };
    choosePair(testable);
    if (first < 0) {
        // No pair the vector scans test: a pair read a byte at a time through two tables still
        // passes over most positions of a pattern whose first bytes are common (a word of
        // counted letters before a blank) without an attempt there.
        choosePair(present);
    }
    if (first < 0) {
        return;
    }
    // Run offset k lies at text offset k from the start, or -1 - k right to left.
    int lowAt = first;
    int highAt = second;
    const CByteSet* lowSet = &lead.at[first];
    const CByteSet* highSet = &lead.at[second];
    if (plan.backward) {
        lowAt = -1 - second;
        highAt = -1 - first;
        std::swap(lowSet, highSet);
    }
    plan.hasLeadPair = true;
    plan.leadLowAt = lowAt;
    plan.leadDistance = highAt - lowAt;
    plan.leadPair.Assign(*lowSet, *highSet, plan.leadDistance);
}

/// Keeps in `plan` the literals every match begins with, when there are a few of them: their
/// common prefix alone says less.
void ChooseLiteralStarts(const CNode* root, CGraphFacts& facts, CSearchPlan& plan) {
    if (plan.backward) {
        return;
    }
    std::vector<std::string> starts;
    if (!LiteralStartsOf(root, facts, CLiteralSetScan::kMostLiterals, starts) || starts.empty()) {
        return;
    }
    // When every start begins with the shortest one, that one is the prefix, scanned for on
    // its own; the set's tables are not worth building for it.
    const std::string& shortest = *std::min_element(
        starts.begin(), starts.end(),
        [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    const bool oneStart = std::all_of(starts.begin(), starts.end(), [&](const std::string& s) {
        return s.compare(0, shortest.size(), shortest) == 0;
    });
    if (oneStart || !plan.literalStarts.Assign(starts)) {
        return;
    }
    if (plan.literalStarts.Literals().size() < 2) {
        plan.literalStarts.Assign({});
        return;
    }
    plan.hasLiteralStarts = true;
}

/// Gives a repetition of a one-byte node its tight loop.
void GiveByteLoop(CNode* node) {
    auto* repeat = NodeAs<CRepeatNode>(node);
    CByteSet bytes;
    int step = 1;
    if (repeat != nullptr && IsSingleByteNode(repeat->node, bytes, step)) {
        repeat->passBytes = bytes;
        repeat->passStep = step;
        repeat->bytePasses = 1;
    }
}

/// Tells each one-byte loop among `items` (matched one after another) what the items after it
/// must start with, when that is known; a greedy loop whose follower cannot start with a byte
/// it takes never gains by giving bytes back, and keeps what it took, as a possessive one does.
void GiveLoopsTheirFollowers(const std::vector<const CNode*>& items, CGraphFacts& facts) {
    for (std::size_t k = 0; k + 1 < items.size(); ++k) {
        const NodeKind kind = items[k]->Kind();
        if (kind != NodeKind::kGreedy && kind != NodeKind::kLazy) {
            continue;
        }
        auto* loop = const_cast<CRepeatNode*>(static_cast<const CRepeatNode*>(items[k]));
        if (loop->bytePasses == 0 || loop->hasFollowerBytes != 0) {
            continue;
        }
        const CNodeFacts next = RestFacts(items, k + 1, facts);
        if (next.minLength <= 0 || !next.firstKnown) {
            continue;
        }
        loop->hasFollowerBytes = 1;
        loop->followerBytes = next.first;
        if (kind == NodeKind::kGreedy && !next.first.Intersects(loop->passBytes)) {
            static_cast<CGreedyNode*>(loop)->keepsAll = 1;
        }
    }
}

/// Gives the one-byte loops of a sequence what follows them there.
void KeepWhatLoopsTake(const CNode* node, CGraphFacts& facts) {
    const auto* seq = NodeAs<CSeqNode>(node);
    if (seq == nullptr) {
        return;
    }
    std::vector<const CNode*> items;
    for (int k = 0; k < seq->items.Count(); ++k) {
        items.push_back(RunItem(*seq, k));
    }
    GiveLoopsTheirFollowers(items, facts);
}

}  // namespace

void CPatternCompiler::PlanSearch() {
    // Compile has cleared the regex: the plan and the straight program are empty.
    const int nodeCount = regex.allNodes.Count();
    if (!SearchShortcutsEnabled() || regex.root == nullptr || nodeCount > kMostPlannedNodes) {
        return;
    }
    for (int i = 0; i < nodeCount; ++i) {
        FillByteTable(*regex.allNodes.ItemPtr(i));
    }
    for (int i = 0; i < nodeCount; ++i) {
        GiveByteLoop(*regex.allNodes.ItemPtr(i));
    }
    CGraphFacts facts;
    std::vector<const CNode*> run;
    FlattenRun(regex.root, run);
    if (regex.calls.Count() == 0) {
        // Without calls every group of the top sequence runs only there, so a loop at the end
        // of a group is followed by what follows the group.
        GiveLoopsTheirFollowers(run, facts);
    }
    for (int i = 0; i < nodeCount; ++i) {
        KeepWhatLoopsTake(*regex.allNodes.ItemPtr(i), facts);
    }
    PlanDirectMatch(regex.root, (regex.flags & BACKWARD) != 0, facts, regex.directProgram);

    // A call may run a group built for the other direction, which moves the position back
    // toward (or past) the match's start: no fact about where a match lies holds then.
    if (regex.calls.Count() > 0) {
        return;
    }
    CSearchPlan& plan = regex.searchPlan;
    plan.backward = (regex.flags & BACKWARD) != 0;
    FindSkippableRun(regex.allNodes, run, plan);
    plan.anchor = StartAnchor(regex.root, facts);
    CollectStartTests(run, facts, plan);
    const CNodeFacts rootFacts = facts.Of(regex.root);
    if (rootFacts.minLength <= 0) {
        // A pattern that can match empty may match anywhere, whatever the bytes there.
        return;
    }
    plan.minLength = rootFacts.minLength;
    if (rootFacts.firstKnown && rootFacts.first.Count() > 0 && rootFacts.first.Count() < 256) {
        plan.hasFirstBytes = true;
        plan.firstBytes.Assign(rootFacts.first);
    }
    plan.prefix = rootFacts.prefix;
    plan.prefixFold = rootFacts.prefixFold;
    if (plan.backward) {
        std::reverse(plan.prefix.begin(), plan.prefix.end());
        std::reverse(plan.prefixFold.begin(), plan.prefixFold.end());
    }
    plan.prefixScan.Assign(plan.prefix, plan.prefixFold);
    DecideOutsideBytes(rootFacts.first, plan);
    ChooseLiteralStarts(regex.root, facts, plan);
    ChooseLeadPair(regex.root, plan);
    FindLeadingLoop(run, facts, rootFacts.first, plan);
    if (plan.prefix.empty()) {
        const RequiredBytes required = RequiredOf(regex.root, facts);
        plan.required = required.bytes;
        plan.requiredOffset = required.offset;
        plan.requiredScan.Assign(plan.required);
    }
}
