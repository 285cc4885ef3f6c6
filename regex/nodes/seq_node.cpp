#include "regex/nodes/seq_node.h"

#include "regex/nodes/match_context.h"
#include "regex/nodes/node_steps.h"

namespace {

/// The item at run position `k`: list order forward, reverse list order right to left.
const CNode* ItemAt(const CSeqNode& seq, int k) {
    const int count = seq.items.Count();
    return seq.items.data[seq.backward ? count - 1 - k : k];
}

/// Matches the items from run position `k` on, backtracking into earlier items (down to the
/// first) when one fails. Returns 1 when the last item matched, 0 when every item has undone
/// itself.
int MatchFrom(const CSeqNode& seq, CMatchContext& ctx, int k) {
    const int last = seq.items.Count() - 1;
    for (;;) {
        if (MatchStep(ItemAt(seq, k), ctx)) {
            if (k == last) {
                return 1;
            }
            ++k;
            continue;
        }
        // Item k found no way: rework the items before it, latest first.
        for (;;) {
            if (k == 0) {
                return 0;
            }
            --k;
            if (MatchNextStep(ItemAt(seq, k), ctx)) {
                ++k;
                break;
            }
        }
    }
}

}  // namespace

int CSeqNode::Match(CMatchContext& ctx) const {
    if (items.Count() == 0) {
        return 1;
    }
    return MatchFrom(*this, ctx, 0);
}

int CSeqNode::MatchNext(CMatchContext& ctx) const {
    const int last = items.Count() - 1;
    if (last < 0) {
        return 0;
    }
    int k = last;
    while (!MatchNextStep(ItemAt(*this, k), ctx)) {
        if (k == 0) {
            return 0;
        }
        --k;
    }
    if (k == last) {
        return 1;
    }
    return MatchFrom(*this, ctx, k + 1);
}
