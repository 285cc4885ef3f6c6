#pragma once

class CMatchContext;

/// The kinds of matching nodes, so that the compiler's analysis of a finished graph can tell
/// nodes apart without run-time type queries.
enum class NodeKind : int {
    kOther = 0,
    kAlt,
    kAnchor,
    kAssert,
    kAtomic,
    kBackref,
    kCall,
    kCapture,
    kCharSet,
    kCond,
    kEmpty,
    kGreedy,
    kLazy,
    kPosix,
    kPossessive,
    kRepeat,
    kSearchStart,
    kSeq,
    kString,
};

/// A node of a compiled pattern's matching graph.
///
/// Matching is a depth-first backtracking search. `Match` finds the first way for the node to
/// match at `ctx.pos`; `MatchNext` abandons the way found last and finds the next one. Nodes
/// keep no state of their own while matching: everything needed to resume or undo lives in the
/// context, so one node may stand at several places of a graph and be active several times at
/// once (recursion).
///
/// Contract shared by every node:
/// - `Match` returns 1 when it matched: `ctx.pos` is then the end of what the node consumed and
///   its backtracking entries lie on top of `ctx.backtrackStack`. It returns 0 when it found no
///   way: the context is then exactly as before the call (same `pos`, same stack contents, same
///   `FindCapture` answer for every group).
/// - `MatchNext` is called only after the node's last `Match` or `MatchNext` returned 1 and
///   everything matched after it has been undone. It returns 1 with another way, or 0 after
///   undoing all the node's effects, after which the node may be matched afresh.
class CNode {
public:
    virtual int Match(CMatchContext& ctx) const = 0;
    virtual int MatchNext(CMatchContext& ctx) const = 0;
    /// What kind of node this is; `kOther` for nodes outside the engine's own set. Kept in the
    /// node rather than asked of it through a virtual call: the compiler's analysis asks every
    /// node many times.
    NodeKind Kind() const { return kind; }
    /// Frees only the node's own buffers; linked nodes are owned by the regex.
    virtual ~CNode() = default;

protected:
    explicit CNode(NodeKind kind = NodeKind::kOther) : kind(kind) {}

private:
    NodeKind kind;
};
