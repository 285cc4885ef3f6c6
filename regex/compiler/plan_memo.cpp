// Decides where a search may remember failed states (see regex/nodes/memo.h): which sequences
// keep rows, how many phases each has, and which loops announce their passes.
//
// Only a pattern without back-references, calls, conditions and the search-start anchor
// remembers: their outcome depends on captures or on where the search began, not only on the
// node and the position. Look-around, atomic groups and possessive or lazy loops are kept, but
// their bodies are matched without remembering: they are states of their own to what
// surrounds them, whose single outcome at a position depends on nothing else.

#include <cstdint>
#include <functional>
#include <unordered_set>

#include "regex/compiler/pattern_compiler.h"
#include "regex/nodes/nodes.h"
#include "regex/regex.h"

namespace {

/// Most rows of a pattern; beyond it the pattern does not remember. Rows cost nothing until a
/// search fails in them (regex/nodes/memo_table.h), so only the numbering bounds them.
constexpr std::int64_t kMostMemoRows = std::int64_t{1} << 30;
/// Most passes of a counted loop whose phases are remembered; a pattern with a longer count
/// does not remember.
constexpr std::int64_t kMostLoopModes = 10'000'001;

struct MemoLayout {
    std::int64_t rows = 0;
    int runSlots = 0;
    bool usable = true;
    std::unordered_set<const CNode*> seen;
};

/// Whether every match of `node` consumes at least one byte.
bool AlwaysConsumes(const CNode* node) {
    switch (node->Kind()) {
        case NodeKind::kCharSet:
        case NodeKind::kPosix:
            return true;
        case NodeKind::kString:
            return static_cast<const CStringNode*>(node)->literal.Count() > 0;
        case NodeKind::kSeq: {
            const auto* seq = static_cast<const CSeqNode*>(node);
            for (int i = 0; i < seq->items.Count(); ++i) {
                if (AlwaysConsumes(seq->items.data[i])) {
                    return true;
                }
            }
            return false;
        }
        case NodeKind::kAlt: {
            const auto* alt = static_cast<const CAltNode*>(node);
            if (alt->alternatives.Count() == 0) {
                return false;
            }
            for (int i = 0; i < alt->alternatives.Count(); ++i) {
                if (!AlwaysConsumes(alt->alternatives.data[i])) {
                    return false;
                }
            }
            return true;
        }
        case NodeKind::kGreedy:
        case NodeKind::kLazy:
        case NodeKind::kPossessive:
        case NodeKind::kRepeat: {
            const auto* loop = static_cast<const CRepeatNode*>(node);
            return loop->repeatCount > 0 && AlwaysConsumes(loop->node);
        }
        case NodeKind::kAtomic:
            return AlwaysConsumes(static_cast<const CAtomicNode*>(node)->node);
        default:
            return false;
    }
}

/// Gives the sequences under `node` their rows. `modes` is 1 outside any loop; inside the body
/// of a remembering loop it is that loop's number of phases and `inLoop` is set. `wrap` puts a
/// body that is not a sequence into one of its own, so that its passes have rows.
void Lay(CNode* node, int modes, bool inLoop, MemoLayout& layout,
         const std::function<CSeqNode*(CNode*)>& wrap) {
    if (node == nullptr || !layout.usable || layout.rows > kMostMemoRows) {
        return;
    }
    switch (node->Kind()) {
        case NodeKind::kSeq: {
            auto* seq = static_cast<CSeqNode*>(node);
            if (!layout.seen.insert(node).second) {
                layout.usable = false;  // one sequence at two places: no single phase
                return;
            }
            seq->memoRow = static_cast<int>(layout.rows);
            seq->memoModes = modes;
            seq->memoInLoop = inLoop ? 1 : 0;
            layout.rows += std::int64_t{2} * seq->items.Count() * modes;
            if (layout.rows > kMostMemoRows) {
                return;
            }
            const int count = seq->items.Count();
            seq->memoLastConsuming = -1;
            for (int k = count - 1; k >= 0; --k) {
                // Run positions follow the items' order, reversed right to left.
                const CNode* item = seq->items.data[seq->backward ? count - 1 - k : k];
                if (AlwaysConsumes(item)) {
                    seq->memoLastConsuming = k;
                    break;
                }
            }
            for (int i = 0; i < seq->items.Count(); ++i) {
                Lay(seq->items.data[i], modes, inLoop, layout, wrap);
            }
            return;
        }
        case NodeKind::kAlt: {
            auto* alt = static_cast<CAltNode*>(node);
            for (int i = 0; i < alt->alternatives.Count(); ++i) {
                Lay(alt->alternatives.data[i], modes, inLoop, layout, wrap);
            }
            return;
        }
        case NodeKind::kGreedy:
        case NodeKind::kRepeat: {
            auto* loop = static_cast<CRepeatNode*>(node);
            const bool greedy = node->Kind() == NodeKind::kGreedy;
            if (loop->bytePasses != 0) {
                // A one-byte loop is one state; without a maximum its ends can be remembered.
                if (greedy && static_cast<CGreedyNode*>(node)->extra >=
                                  CRepeatNode::kUnbounded - loop->repeatCount) {
                    loop->memoTail = 1;
                    loop->memoRunSlot = layout.runSlots++;
                }
                return;
            }
            if (inLoop) {
                return;  // the body of a loop inside a loop depends on both loops' phases
            }
            if (!layout.seen.insert(node).second) {
                layout.usable = false;
                return;
            }
            loop->memoLoop = 1;
            if (greedy && static_cast<CGreedyNode*>(node)->extra >=
                              CRepeatNode::kUnbounded - loop->repeatCount) {
                loop->memoPhaseRow = static_cast<int>(layout.rows++);
            }
            const std::int64_t loopModes = std::int64_t{loop->repeatCount} + (greedy ? 1 : 0);
            if (loopModes > kMostLoopModes) {
                layout.usable = false;
                return;
            }
            if (loopModes > 0) {
                if (loop->node->Kind() != NodeKind::kSeq) {
                    // A pass's states are a sequence item's: one alternation, one loop of
                    // single bytes, one literal become the one item of a sequence.
                    loop->node = wrap(loop->node);
                }
                Lay(loop->node, static_cast<int>(loopModes), true, layout, wrap);
            }
            return;
        }
        default:
            // Leaves, and the constructs whose bodies are matched without remembering.
            return;
    }
}

/// Whether remembering keeps every search of the graph under `node` linear in the text, so that
/// the per-attempt work limit can be lifted. Not so for a lazy or possessive loop, whose passes
/// are not remembered; for any loop inside a look-around or atomic group, matched anew at each
/// position; and for a loop of more than one byte per pass inside another, whose body's states
/// depend on both loops' phases.
bool KeepsLinear(const CNode* node, bool inBody, bool inLoop) {
    if (node == nullptr) {
        return true;
    }
    switch (node->Kind()) {
        case NodeKind::kSeq: {
            const auto* seq = static_cast<const CSeqNode*>(node);
            for (int i = 0; i < seq->items.Count(); ++i) {
                if (!KeepsLinear(seq->items.data[i], inBody, inLoop)) {
                    return false;
                }
            }
            return true;
        }
        case NodeKind::kAlt: {
            const auto* alt = static_cast<const CAltNode*>(node);
            for (int i = 0; i < alt->alternatives.Count(); ++i) {
                if (!KeepsLinear(alt->alternatives.data[i], inBody, inLoop)) {
                    return false;
                }
            }
            return true;
        }
        case NodeKind::kLazy:
        case NodeKind::kPossessive:
            return false;
        case NodeKind::kGreedy:
        case NodeKind::kRepeat: {
            const auto* loop = static_cast<const CRepeatNode*>(node);
            if (inBody) {
                return false;
            }
            if (loop->bytePasses != 0) {
                return true;
            }
            return !inLoop && KeepsLinear(loop->node, inBody, true);
        }
        case NodeKind::kAtomic:
            return KeepsLinear(static_cast<const CAtomicNode*>(node)->node, true, inLoop);
        case NodeKind::kAssert:
            return KeepsLinear(static_cast<const CAssertNode*>(node)->node, true, inLoop);
        default:
            return true;
    }
}

}  // namespace

void CPatternCompiler::PlanMemo() {
    regex.memoRows = 0;
    regex.memoRunSlots = 0;
    regex.memoLinear = 0;
    if (regex.root == nullptr || (regex.flags & SEARCH_ANCHOR) != 0) {
        return;
    }
    for (int i = 0; i < regex.allNodes.Count(); ++i) {
        switch ((*regex.allNodes.ItemPtr(i))->Kind()) {
            case NodeKind::kBackref:
            case NodeKind::kCall:
            case NodeKind::kCond:
            case NodeKind::kSearchStart:
            case NodeKind::kOther:
                return;
            default:
                break;
        }
    }
    MemoLayout layout;
    const auto wrap = [this](CNode* body) {
        auto* seq = RegisterNode(new CSeqNode());
        seq->items.Add(body, 0);
        return seq;
    };
    Lay(regex.root, 1, false, layout, wrap);
    if (!layout.usable || layout.rows > kMostMemoRows) {
        // Undo what was laid out: nothing remembers.
        for (int i = 0; i < regex.allNodes.Count(); ++i) {
            CNode* node = *regex.allNodes.ItemPtr(i);
            if (node->Kind() == NodeKind::kSeq) {
                static_cast<CSeqNode*>(node)->memoRow = -1;
            } else if (node->Kind() == NodeKind::kGreedy || node->Kind() == NodeKind::kRepeat) {
                static_cast<CRepeatNode*>(node)->memoLoop = 0;
                static_cast<CRepeatNode*>(node)->memoPhaseRow = -1;
                static_cast<CRepeatNode*>(node)->memoTail = 0;
                static_cast<CRepeatNode*>(node)->memoRunSlot = -1;
            }
        }
        return;
    }
    regex.memoRows = static_cast<int>(layout.rows);
    regex.memoLinear = KeepsLinear(regex.root, false, false) ? 1 : 0;
    regex.memoRunSlots = layout.runSlots;
}
