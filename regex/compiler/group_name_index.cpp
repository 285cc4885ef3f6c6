/*
 * Keeps an open-addressed hash table of positions in the named-group list, probed linearly and
 * sized to a power of two. The constructor enters each non-null entry under its name, keeping only
 * the earliest entry for names equal ignoring case. Find walks the same probe chain and reads the
 * group number through the stored position when asked, never caching it.
 */
#include "regex/compiler/group_name_index.h"

#include "regex/compiler/char_tests.h"
#include "regex/nodes/capture_node.h"
#include "regex/nodes/seq_node.h"

namespace {

/// Group number answered for a name that no group has.
constexpr int kNoSuchGroup = -3;

const CCaptureNode* FirstMark(const CSeqNode* seq) {
    return static_cast<const CCaptureNode*>(seq->items.GetAt(0, nullptr));
}

}  // namespace

CGroupNameIndex::CGroupNameIndex(const CBuf<CSeqNode*>& namedGroups) : groups(namedGroups) {
    unsigned size = 8;
    // Keeping at least half the slots empty guarantees every probe reaches a -1 slot and stops;
    // five groups give 16 slots and mask 15.
    while (size < 2u * static_cast<unsigned>(groups.Count())) {
        size *= 2;
    }
    mask = size - 1;
    // Every slot starts at -1, the empty mark.
    slots.EnsureIndex(static_cast<int>(size) - 1, -1);
    for (int entry = 0; entry < groups.Count(); ++entry) {
        if (groups.GetAt(entry, nullptr) == nullptr) {
            continue;
        }
        const CStrRef& name = NameOf(entry);
        for (unsigned slot = Hash(name) & mask;; slot = (slot + 1) & mask) {
            int* held = slots.ItemPtr(static_cast<int>(slot));
            if (*held < 0) {
                *held = entry;
                break;
            }
            if (NameOf(*held).CompareNoCase(name) == 0) {
                break;  // an earlier group has this name: it answers for it
            }
        }
    }
}

int CGroupNameIndex::Find(const CStrRef& name) const {
    for (unsigned slot = Hash(name) & mask;; slot = (slot + 1) & mask) {
        const int held = slots.GetAt(static_cast<int>(slot), -1);
        // An empty slot ends the chain, so no entry holds this name.
        if (held < 0) {
            return kNoSuchGroup;
        }
        if (NameOf(held).CompareNoCase(name) == 0) {
            return NumberOf(held);
        }
    }
}

const CStrRef& CGroupNameIndex::NameOf(int entry) const {
    return FirstMark(groups.GetAt(entry, nullptr))->name;
}

int CGroupNameIndex::NumberOf(int entry) const {
    return FirstMark(groups.GetAt(entry, nullptr))->group;
}

unsigned CGroupNameIndex::Hash(const CStrRef& name) {
    // FNV-1a over the name with a to z folded, so names equal ignoring case hash alike.
    unsigned hash = 2166136261u;
    for (int i = 0; i < name.Count(); ++i) {
        hash ^= static_cast<unsigned char>(pattern_chars::ToUpper(name.CharAt(i)));
        hash *= 16777619u;
    }
    return hash;
}
