#pragma once

// Builds node graphs by hand and runs them the way the search driver does, for the node tests.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "regex/nodes/nodes.h"

namespace graph_test {

/// Owns the nodes of one hand-built graph and offers short constructors for the common shapes.
/// `backward` arguments build the node for right-to-left matching.
class GraphBuilder {
public:
    template <typename T, typename... Args>
    T* Make(Args&&... args) {
        auto node = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = node.get();
        nodes_.push_back(std::move(node));
        return raw;
    }

    CStringNode* Str(const std::string& text, int backward = 0, int ignoreCase = 0) {
        return Make<CStringNode>(text.data(), static_cast<int>(text.size()), backward, ignoreCase);
    }
    CEmptyNode* Empty() { return Make<CEmptyNode>(); }
    CSeqNode* Seq(std::vector<CNode*> items, int backward = 0) {
        CSeqNode* seq = Make<CSeqNode>(backward);
        for (CNode* item : items) {
            seq->items.Push(item);
        }
        return seq;
    }
    CAltNode* Alt(std::vector<CNode*> alternatives) {
        CAltNode* alt = Make<CAltNode>();
        for (CNode* alternative : alternatives) {
            alt->alternatives.Push(alternative);
        }
        return alt;
    }
    /// A capture group as the compiler builds it: a sequence of a mark, the body and the other
    /// mark, the opening mark first in run order.
    CSeqNode* Group(int group, CNode* body, int backward = 0) {
        CCaptureNode* first = Make<CCaptureNode>(group, backward ? 1 : 0);
        CCaptureNode* last = Make<CCaptureNode>(group, backward ? 0 : 1);
        return Seq({first, body, last}, backward);
    }
    /// A set of single characters and of ranges given as low, high pairs.
    CCharSetNode* Set(const std::string& chars, const std::string& ranges = "", int positive = 1,
                      int backward = 0) {
        CCharSetNode* set = Make<CCharSetNode>(backward, positive);
        set->chars.Append(chars.data(), static_cast<int>(chars.size()), 1);
        set->ranges.Append(ranges.data(), static_cast<int>(ranges.size()), 1);
        return set;
    }
    CGreedyNode* Star(CNode* node) { return Make<CGreedyNode>(node, 0, CRepeatNode::kUnbounded); }
    CGreedyNode* Plus(CNode* node) { return Make<CGreedyNode>(node, 1, CRepeatNode::kUnbounded); }
    CGreedyNode* Opt(CNode* node) { return Make<CGreedyNode>(node, 0, 1); }
    CLazyNode* LazyStar(CNode* node) { return Make<CLazyNode>(node, 0, CRepeatNode::kUnbounded); }
    CAnchorNode* Anchor(int kind, int positive = 1) { return Make<CAnchorNode>(kind, positive); }
    CCallNode* Call(int group, CNode* target) {
        CCallNode* call = Make<CCallNode>(group);
        call->target = target;
        return call;
    }

private:
    std::vector<std::unique_ptr<CNode>> nodes_;
};

/// Span of a group: start and end, or -1, -1 when the group took no part.
using Span = std::pair<int, int>;

/// Outcome of a search: empty when nothing matched, otherwise the span of every group from 0
/// to the group count.
using Spans = std::vector<Span>;

/// Resets `ctx` for one attempt at `start` as the driver does: empty stacks, `captureIndex`
/// sized to `groupCount` + 1 and filled with -1 but for group 0, and group 0's open record.
inline void BeginAttempt(CMatchContext& ctx, int start, int groupCount) {
    ctx.backtrackStack.SetCount(0);
    ctx.captureStack.SetCount(0);
    ctx.captureIndex.SetCount(0);
    ctx.captureIndex.EnsureIndex(groupCount, -1);
    *ctx.captureIndex.ItemPtr(0) = 0;
    ctx.pos = start;
    ctx.PushCapture(0, start, -1, 0);
}

/// Points `ctx` at `text` and resets it for one attempt at `start`, as BeginAttempt does.
inline void BeginAttemptOn(CMatchContext& ctx, const char* text, int textLength, int start,
                           int groupCount) {
    ctx.text = text;
    ctx.textLength = textLength;
    BeginAttempt(ctx, start, groupCount);
}

/// Runs `root` through Match and then MatchNext until it fails, and returns where each way
/// ended, in the order the node offers them.
inline std::vector<int> EndsOfEveryWay(const CNode* root, CMatchContext& ctx) {
    std::vector<int> ends;
    for (int more = root->Match(ctx); more; more = root->MatchNext(ctx)) {
        ends.push_back(ctx.pos);
    }
    return ends;
}

/// The span of group `group` as the driver reports it (smaller and larger end of the record).
inline Span GroupSpan(const CMatchContext& ctx, int group) {
    const int found = ctx.FindCapture(group);
    if (found < 0) {
        return {-1, -1};
    }
    const int* record = ctx.CaptureRecord(found);
    const int a = record[kCaptureBegin];
    const int b = record[kCaptureEnd];
    return a < b ? Span{a, b} : Span{b, a};
}

/// Attempts `root` at `start`; on success completes group 0 and returns 1.
inline int Attempt(const CNode* root, CMatchContext& ctx, int start, int groupCount) {
    BeginAttempt(ctx, start, groupCount);
    if (!root->Match(ctx)) {
        return 0;
    }
    *ctx.captureStack.ItemPtr(kCaptureEnd) = ctx.pos;
    return 1;
}

/// Searches `text` with `root` from its start (or, `backward`, from its end), one attempt per
/// position, and returns the first match's spans or an empty list.
inline Spans Search(const CNode* root, const std::string& text, int groupCount, int backward = 0) {
    CMatchContext ctx;
    ctx.text = text.data();
    ctx.textLength = static_cast<int>(text.size());
    const int first = backward ? ctx.textLength : 0;
    const int stop = backward ? -1 : ctx.textLength + 1;
    const int step = backward ? -1 : 1;
    ctx.searchStart = first;
    for (int start = first; start != stop; start += step) {
        if (Attempt(root, ctx, start, groupCount)) {
            Spans spans;
            for (int group = 0; group <= groupCount; ++group) {
                spans.push_back(GroupSpan(ctx, group));
            }
            return spans;
        }
    }
    return {};
}

/// Everything a failed `Match`, or a `MatchNext` after the last way, must leave as it was.
struct ContextState {
    int pos = 0;
    int indexCount = 0;  ///< count of captureIndex
    std::vector<int> backtrack;
    std::vector<int> captures;
    std::vector<int> found;  ///< FindCapture of every group

    bool operator==(const ContextState&) const = default;
};

inline ContextState Snapshot(const CMatchContext& ctx, int groupCount) {
    ContextState state;
    state.pos = ctx.pos;
    state.indexCount = ctx.captureIndex.Count();
    state.backtrack.assign(ctx.backtrackStack.Data(),
                           ctx.backtrackStack.Data() + ctx.backtrackStack.Count());
    state.captures.assign(ctx.captureStack.Data(),
                          ctx.captureStack.Data() + ctx.captureStack.Count());
    for (int group = 0; group <= groupCount; ++group) {
        state.found.push_back(ctx.FindCapture(group));
    }
    return state;
}

/// One hand-built pattern searched in one text, with the spans it must report.
struct GraphCase {
    const char* pattern;  ///< the pattern the graph stands for, to name the case
    std::function<CNode*(GraphBuilder&)> build;
    int groupCount;
    std::string text;
    Spans expected;  ///< empty: no match
    int backward = 0;
};

/// Searches every case and checks its spans.
void ExpectCases(const std::vector<GraphCase>& cases);

}  // namespace graph_test
