#pragma once

#include "regex/base/buffer.h"
#include "regex/base/string_buffer.h"

class CSeqNode;

/// A hash index over the named groups of a regex for the resolution pass, so that a pattern
/// with many named groups resolves in linear time instead of walking the list once per name.
///
/// `Find` answers exactly as `CRegex::FindGroupNumber` does at that moment: the current number
/// of the first named group (in list order) whose name equals the given one ignoring the case
/// of a to z, or -3 when no group has that name. The index keeps positions in the list, not
/// numbers, so numbers assigned after it was built are seen.
class CGroupNameIndex {
public:
    /// Indexes `namedGroups`, which must not change while the index is used.
    explicit CGroupNameIndex(const CBuf<CSeqNode*>& namedGroups);
    CGroupNameIndex(const CGroupNameIndex&) = delete;
    CGroupNameIndex& operator=(const CGroupNameIndex&) = delete;

    int Find(const CStrRef& name) const;

private:
    /// The name held by the first mark of named group `entry`.
    const CStrRef& NameOf(int entry) const;
    /// The current number of named group `entry`.
    int NumberOf(int entry) const;
    static unsigned Hash(const CStrRef& name);

    const CBuf<CSeqNode*>& groups;
    /// Open-addressed slots: an index into `groups`, or -1 for an empty slot. For every name
    /// only its first group is entered.
    CBuf<int> slots;
    /// Number of slots minus one; the number of slots is a power of two.
    unsigned mask = 0;
};
