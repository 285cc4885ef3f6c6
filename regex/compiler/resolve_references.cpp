// The resolution pass: numbers the named groups after the unnamed ones and binds calls,
// back-references by name and conditions by name to their groups.

#include "regex/compiler/group_name_index.h"
#include "regex/compiler/pattern_compiler.h"
#include "regex/nodes/nodes.h"
#include "regex/regex.h"

namespace {

/// The first mark of a group's sequence node, which carries the group's number and name.
CCaptureNode* FirstMark(CNode* groupSequence) {
    auto* seq = static_cast<CSeqNode*>(groupSequence);
    return static_cast<CCaptureNode*>(seq->items.GetAt(0, nullptr));
}

/// The group number of a group's sequence node.
int GroupNumberOf(CNode* groupSequence) {
    CCaptureNode* mark = groupSequence != nullptr ? FirstMark(groupSequence) : nullptr;
    return mark != nullptr ? mark->group : -1;
}

}  // namespace

void CPatternCompiler::ResolveReferences() {
    CBuf<CNode*>& table = regex.groupTable;
    table.EnsureIndex(0, 0);
    *table.ItemPtr(0) = regex.root;
    groupTableCount = table.Count();
    table.EnsureIndex(regex.groupCount + regex.namedGroups.Count(), 0);

    // Looks names up as FindGroupNumber does, without walking the list for every name.
    const CGroupNameIndex names(regex.namedGroups);

    // Named groups follow the unnamed ones; groups of the same name (ignoring case) share the
    // number of the first. While a group is looked up, the later named groups still have -1,
    // so the lookup finds an earlier namesake or the group itself.
    for (int i = 0; i < regex.namedGroups.Count(); ++i) {
        CSeqNode* seq = *regex.namedGroups.ItemPtr(i);
        if (seq == nullptr) {
            continue;
        }
        *table.ItemPtr(groupTableCount) = seq;
        groupTableCount += 1;
        CCaptureNode* first = FirstMark(seq);
        if (first->group > 0) {
            continue;  // a group named by a number keeps it
        }
        int number = names.Find(first->name);
        if (number < 0) {
            number = ++regex.groupCount;
        }
        first->group = number;
        static_cast<CCaptureNode*>(*seq->items.ItemPtr(2))->group = number;
    }

    // Numeric names can lie above the counter.
    int highest = 0;
    for (int i = 1; i < groupTableCount; ++i) {
        int number = GroupNumberOf(*table.ItemPtr(i));
        highest = number > highest ? number : highest;
    }
    regex.groupCount = highest;

    // A call goes to the first group-table entry with its number.
    CBuf<int> firstEntry;
    firstEntry.EnsureIndex(regex.groupCount, -1);
    for (int entry = groupTableCount - 1; entry >= 1; --entry) {
        const int number = GroupNumberOf(*table.ItemPtr(entry));
        if (number >= 0 && number <= regex.groupCount) {
            *firstEntry.ItemPtr(number) = entry;
        }
    }
    for (int i = 0; i < regex.calls.Count(); ++i) {
        CCallNode* call = *regex.calls.ItemPtr(i);
        if (call->group == -3) {
            call->group = names.Find(call->name);
        }
        if (call->group < 0 || call->group > regex.groupCount) {
            continue;  // no such group: the call matches the empty string
        }
        if (call->group == 0) {
            call->target = regex.root;
            continue;
        }
        const int entry = *firstEntry.ItemPtr(call->group);
        if (entry > 0) {
            call->target = *table.ItemPtr(entry);
        }
    }

    for (int i = 0; i < regex.namedBackrefs.Count(); ++i) {
        CBackrefNode* ref = *regex.namedBackrefs.ItemPtr(i);
        ref->group = names.Find(ref->name);
    }

    for (int i = 0; i < regex.namedConditions.Count(); ++i) {
        CCondNode* cond = *regex.namedConditions.ItemPtr(i);
        int number = names.Find(cond->name);
        if (number >= 0) {
            cond->group = number;
            cond->condition = nullptr;
        }
    }
}
