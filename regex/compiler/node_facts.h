#pragma once

#include <string>
#include <unordered_map>

#include "regex/base/byte_set.h"
#include "regex/nodes/nodes.h"

/// Whether a node of `kind` is a `T` (a repetition kind is also a `CRepeatNode`, a possessive
/// one also a `CGreedyNode`).
template <typename T>
bool HasKind(NodeKind kind);
template <>
inline bool HasKind<CSeqNode>(NodeKind kind) {
    return kind == NodeKind::kSeq;
}
template <>
inline bool HasKind<CAltNode>(NodeKind kind) {
    return kind == NodeKind::kAlt;
}
template <>
inline bool HasKind<CAtomicNode>(NodeKind kind) {
    return kind == NodeKind::kAtomic;
}
template <>
inline bool HasKind<CStringNode>(NodeKind kind) {
    return kind == NodeKind::kString;
}
template <>
inline bool HasKind<CCharSetNode>(NodeKind kind) {
    return kind == NodeKind::kCharSet;
}
template <>
inline bool HasKind<CPosixNode>(NodeKind kind) {
    return kind == NodeKind::kPosix;
}
template <>
inline bool HasKind<CAnchorNode>(NodeKind kind) {
    return kind == NodeKind::kAnchor;
}
template <>
inline bool HasKind<CRepeatNode>(NodeKind kind) {
    return kind == NodeKind::kRepeat || kind == NodeKind::kGreedy || kind == NodeKind::kLazy ||
           kind == NodeKind::kPossessive;
}
template <>
inline bool HasKind<CGreedyNode>(NodeKind kind) {
    return kind == NodeKind::kGreedy || kind == NodeKind::kPossessive;
}
template <>
inline bool HasKind<CLazyNode>(NodeKind kind) {
    return kind == NodeKind::kLazy;
}

/// `node` as a `T`, or null when it is no `T`.
template <typename T>
const T* NodeAs(const CNode* node) {
    return node != nullptr && HasKind<T>(node->Kind()) ? static_cast<const T*>(node) : nullptr;
}
template <typename T>
T* NodeAs(CNode* node) {
    return node != nullptr && HasKind<T>(node->Kind()) ? static_cast<T*>(node) : nullptr;
}

/// What every match of a node has in common, read from the node graph for the search
/// shortcuts. Each fact is a bound that must hold for every way the node can match; a node the
/// reader does not understand gets the facts that bound nothing.
///
/// Facts are in run order: the order in which the node consumes text (right to left for a
/// node built for BACKWARD).
struct CNodeFacts {
    /// Fewest bytes the node consumes (saturates at `kLongest`).
    int minLength = 0;
    /// The node never consumes anything.
    bool zeroWidth = false;
    /// Whether `first` holds: any byte the node consumes first is one of its members. Unknown
    /// for a node that consumes without being understood, and for one that looks at the text
    /// before consuming in ways the shortcuts do not follow (look-around).
    bool firstKnown = false;
    CByteSet first;
    /// Bytes every match of the node consumes first, in run order.
    std::string prefix;
    /// One flag per byte of `prefix`: nonzero where the byte is a lower-case letter that the
    /// text may hold in either case.
    std::string prefixFold;
    /// The node consumes exactly `prefix` on every match, so what follows the node continues
    /// the prefix.
    bool prefixWhole = false;

    /// The largest length the facts count.
    static constexpr int kLongest = 1 << 28;
};

/// The facts of the nodes of one graph. The facts of a node with sub-nodes are kept the first
/// time they are asked for, so reading a graph nested deep costs no more than its size.
class CGraphFacts {
public:
    /// The facts of `node` (null: the facts that bound nothing).
    CNodeFacts Of(const CNode* node);

private:
    CNodeFacts Read(const CNode* node);
    CNodeFacts SeqFacts(const class CSeqNode& seq);
    CNodeFacts AltFacts(const class CAltNode& alt);
    CNodeFacts RepeatFacts(const CNode* body, int minimum, int maximum);

    std::unordered_map<const CNode*, CNodeFacts> known;
};

/// Whether `node` matches exactly one byte, whatever surrounds it (a set, a named class or a
/// one-character literal); then `bytes` receives the bytes it matches and `step` its move (1 or
/// -1). Sets and named classes must have their byte tables (see `FillByteTable`).
bool IsSingleByteNode(const CNode* node, CByteSet& bytes, int& step);

/// Gives a set or named-class node its table of the bytes it matches; other nodes are left
/// alone. A set's member classes get theirs first.
void FillByteTable(CNode* node);
