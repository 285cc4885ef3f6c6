// Turning a node graph into the straight matcher's program (regex/direct_match.h), when every
// node of it is one the matcher takes the same ways as the graph does.

#include "regex/compiler/plan_direct.h"

#include <algorithm>
#include <vector>

#include "regex/compiler/node_facts.h"
#include "regex/direct_match.h"
#include "regex/nodes/nodes.h"

namespace {

/// Most passes of a repeated group the program takes; more are left to the graph.
constexpr int kMostGroupPasses = 16;

class CDirectBuilder {
public:
    CDirectBuilder(CGraphFacts& facts, CDirectProgram& program, int step)
        : facts(facts), program(program), direction(step) {}

    /// Tells the loops and alternations of the finished program the bytes that what they try
    /// next must start with.
    void AddFirstBytes() {
        for (size_t s = 0; s < program.sequences.size(); ++s) {
            CDirectProgram::Sequence& items = program.sequences[s];
            for (size_t k = 0; k < items.size(); ++k) {
                CDirectProgram::Item& item = items[k];
                CByteSet first;
                if (item.kind == CDirectProgram::Item::kLoop &&
                    FirstOf(static_cast<int>(s), k + 1, first)) {
                    CDirectProgram::LoopTables& tables =
                        *program.loopTables[static_cast<size_t>(item.tables)];
                    item.hasNext = true;
                    tables.next.Assign(first);
                    // Only a lazy loop scans for what follows it.
                    item.hasNextScan = item.loopMode == 1 && CByteScan::VectorTestable(first);
                    if (item.loopMode == 1) {
                        tables.nextScan.Assign(first);
                    }
                }
                if (item.kind == CDirectProgram::Item::kAlt) {
                    item.alternativeKnown.reserve(item.alternatives.size());
                    item.alternativeFirst.reserve(item.alternatives.size());
                    for (const int alternative : item.alternatives) {
                        CByteSet start;
                        const bool known = FirstOf(alternative, 0, start);
                        item.alternativeKnown.push_back(known ? 1 : 0);
                        item.alternativeFirst.emplace_back(start);
                    }
                }
            }
        }
    }

    /// Adds a sequence holding `node`; its index, or -1 when the matcher cannot take it.
    /// `unrolled` receives the most items one way through it runs.
    int AddSequence(const CNode* node, bool topLevel, int& unrolled) {
        const int index = static_cast<int>(program.sequences.size());
        program.sequences.emplace_back();
        CDirectProgram::Sequence items;
        // Room for a sequence's items at once: each is large, and growing moves them all.
        const auto* seq = NodeAs<CSeqNode>(node);
        items.reserve(seq != nullptr ? static_cast<size_t>(seq->items.Count()) : 1);
        unrolled = 0;
        if (!AddItems(node, topLevel, items, unrolled)) {
            return -1;
        }
        program.sequences[static_cast<size_t>(index)] = std::move(items);
        return index;
    }

private:
    /// Adds to `first` the bytes that every match of the items of sequence `seq` from `from`
    /// on starts with; false when that is not known within the sequence (it may end before
    /// consuming anything).
    bool FirstOf(int seq, size_t from, CByteSet& first) const {
        const CDirectProgram::Sequence& items = program.sequences[static_cast<size_t>(seq)];
        for (size_t k = from; k < items.size(); ++k) {
            const CDirectProgram::Item& item = items[k];
            switch (item.kind) {
                case CDirectProgram::Item::kBytes:
                    first.AddAll(item.bytes.ToSet());
                    return true;
                case CDirectProgram::Item::kLiteral: {
                    const char c = item.step > 0 ? item.literal.front() : item.literal.back();
                    first.Add(static_cast<unsigned char>(c));
                    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
                    if (item.ignoreCase && letter) {
                        first.Add(static_cast<unsigned char>(c ^ 0x20));
                    }
                    return true;
                }
                case CDirectProgram::Item::kLoop:
                    first.AddAll(item.bytes.ToSet());
                    if (item.minimum > 0) {
                        return true;
                    }
                    break;
                case CDirectProgram::Item::kAlt:
                    for (const int alternative : item.alternatives) {
                        if (!FirstOf(alternative, 0, first)) {
                            return false;
                        }
                    }
                    return !item.alternatives.empty();
                case CDirectProgram::Item::kRepeat:
                    if (!FirstOf(item.body, 0, first)) {
                        return false;
                    }
                    if (item.minimum > 0) {
                        return true;
                    }
                    break;
                default:
                    break;  // marks and position tests consume nothing
            }
        }
        return false;
    }

    /// Appends the items of `node` in run order.
    bool AddItems(const CNode* node, bool topLevel, CDirectProgram::Sequence& items,
                  int& unrolled) {
        if (node == nullptr || unrolled > CDirectProgram::kMostUnrolledItems) {
            return false;
        }
        ++unrolled;
        if (const auto* seq = NodeAs<CSeqNode>(node)) {
            const int count = seq->items.Count();
            for (int k = 0; k < count; ++k) {
                const CNode* item = seq->items.data[seq->backward != 0 ? count - 1 - k : k];
                if (!AddItems(item, topLevel, items, unrolled)) {
                    return false;
                }
            }
            return true;
        }
        // Items are large (their byte tables): each is made in place at the sequence's end. A
        // node the matcher cannot take fails the whole program, so a half-made item is dropped
        // with it.
        if (const auto* anchor = NodeAs<CAnchorNode>(node)) {
            CDirectProgram::Item& item = items.emplace_back();
            item.kind = CDirectProgram::Item::kTest;
            item.testKind = anchor->kind;
            item.positive = anchor->positive != 0;
            return true;
        }
        const NodeKind kind = node->Kind();
        if (kind == NodeKind::kEmpty) {
            return true;
        }
        if (kind == NodeKind::kCapture) {
            const auto* mark = static_cast<const CCaptureNode*>(node);
            // Marks only where every way passes them once: the spans need no undoing. A group
            // opened twice (two groups of one name, one inside the other) counts re-entries in
            // the graph; it is left to the graph.
            if (!topLevel || mark->group <= 0) {
                return false;
            }
            if (mark->closing == 0) {
                if (std::find(opened.begin(), opened.end(), mark->group) != opened.end()) {
                    return false;
                }
                opened.push_back(mark->group);
            }
            CDirectProgram::Item& item = items.emplace_back();
            item.kind =
                mark->closing != 0 ? CDirectProgram::Item::kClose : CDirectProgram::Item::kOpen;
            item.group = mark->group;
            program.groupCount = std::max(program.groupCount, mark->group);
            return true;
        }
        if (const auto* string = NodeAs<CStringNode>(node)) {
            CDirectProgram::Item& item = items.emplace_back();
            item.kind = CDirectProgram::Item::kLiteral;
            item.literal.assign(string->literal.data,
                                string->literal.data + string->literal.Count());
            item.ignoreCase = string->ignoreCase != 0;
            item.step = string->backward != 0 ? -1 : 1;
            return true;
        }
        CByteSet bytes;
        int step = 1;
        if (IsSingleByteNode(node, bytes, step)) {
            CDirectProgram::Item& item = items.emplace_back();
            item.kind = CDirectProgram::Item::kBytes;
            item.bytes.Assign(bytes);
            item.step = step;
            return true;
        }
        if (const auto* alt = NodeAs<CAltNode>(node)) {
            // The alternatives go into sequences of their own, never into `items`, so the
            // reference stays valid while they are added.
            CDirectProgram::Item& item = items.emplace_back();
            item.kind = CDirectProgram::Item::kAlt;
            item.step = direction;
            int longest = 0;
            for (int i = 0; i < alt->alternatives.Count(); ++i) {
                int inner = 0;
                const int index = AddSequence(alt->alternatives.data[i], false, inner);
                if (index < 0) {
                    return false;
                }
                item.alternatives.push_back(index);
                longest = std::max(longest, inner);
            }
            unrolled += longest;
            return true;
        }
        if (const auto* repeat = NodeAs<CRepeatNode>(node)) {
            return AddRepeat(*repeat, kind, items, unrolled);
        }
        // Atomic groups, look-around, back-references, conditions, calls, the search-start
        // anchor and anything else are left to the graph.
        return false;
    }

    bool AddRepeat(const CRepeatNode& repeat, NodeKind kind, CDirectProgram::Sequence& items,
                   int& unrolled) {
        long long extra = 0;
        if (kind == NodeKind::kGreedy || kind == NodeKind::kPossessive) {
            extra = static_cast<const CGreedyNode&>(repeat).extra;
        } else if (kind == NodeKind::kLazy) {
            extra = static_cast<const CLazyNode&>(repeat).extra;
        }
        if (repeat.bytePasses != 0) {
            CDirectProgram::Item& item = items.emplace_back();
            item.kind = CDirectProgram::Item::kLoop;
            item.bytes.Assign(repeat.passBytes);
            item.tables = static_cast<int>(program.loopTables.size());
            CDirectProgram::LoopTables& tables =
                *program.loopTables.emplace_back(std::make_unique<CDirectProgram::LoopTables>());
            const CByteSet stops = repeat.passBytes.Complement();
            item.hasStopScan = CByteScan::VectorTestable(stops);
            if (item.hasStopScan) {
                tables.stopScan.Assign(stops);
            }
            item.step = repeat.passStep;
            item.minimum = repeat.repeatCount;
            item.maximum = static_cast<int>(
                std::min<long long>(repeat.repeatCount + extra, CRepeatNode::kUnbounded));
            if (kind == NodeKind::kLazy) {
                item.loopMode = 1;
            } else if (kind == NodeKind::kGreedy &&
                       static_cast<const CGreedyNode&>(repeat).keepsAll == 0) {
                item.loopMode = 0;
            } else {
                item.loopMode = 2;  // possessive, exact, or greedy that never gains by giving back
            }
            return true;
        }
        // A repeated group: its passes must consume, so that no pass is ever empty, and only
        // passes whose order of trial the graph shares: an exact count, or one optional pass.
        if (kind == NodeKind::kPossessive || facts.Of(repeat.node).minLength <= 0) {
            return false;
        }
        const bool exact = extra == 0 && repeat.repeatCount >= 1;
        const bool optional = extra == 1 && repeat.repeatCount == 0;
        if ((!exact && !optional) || repeat.repeatCount > kMostGroupPasses) {
            return false;
        }
        int inner = 0;
        const int body = AddSequence(repeat.node, false, inner);
        if (body < 0) {
            return false;
        }
        unrolled += inner * std::max(repeat.repeatCount, 1);
        CDirectProgram::Item& item = items.emplace_back();
        item.kind = CDirectProgram::Item::kRepeat;
        item.body = body;
        item.minimum = repeat.repeatCount;
        item.maximum = repeat.repeatCount + static_cast<int>(extra);
        item.loopMode = kind == NodeKind::kLazy ? 1 : 0;
        return true;
    }

    CGraphFacts& facts;
    CDirectProgram& program;
    /// Groups whose start mark the program holds.
    std::vector<int> opened;
    /// The pattern's direction: 1, or -1 right to left.
    int direction;
};

}  // namespace

void PlanDirectMatch(const CNode* root, bool backward, CGraphFacts& facts,
                     CDirectProgram& program) {
    program.Clear();
    CDirectBuilder builder(facts, program, backward ? -1 : 1);
    int unrolled = 0;
    if (builder.AddSequence(root, true, unrolled) != 0 ||
        unrolled > CDirectProgram::kMostUnrolledItems) {
        program.Clear();
        return;
    }
    builder.AddFirstBytes();
}
