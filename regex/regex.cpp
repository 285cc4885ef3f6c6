// The regex object: compiling a pattern into the node graph it owns, clearing it, and looking
// up group names. Searching and replacing are in search.cpp and replace.cpp.

#include "regex/regex.h"

#include <cstring>

#include "regex/compiler/pattern_compiler.h"
#include "regex/nodes/nodes.h"

namespace {

/// Group number answered for a name that no group has.
constexpr int kNoSuchGroup = -3;

}  // namespace

CRegex::CRegex() = default;

CRegex::CRegex(const char* pattern, int flags) : CRegex() {
    Compile(pattern, pattern != nullptr ? static_cast<int>(std::strlen(pattern)) : 0, flags);
}

CRegex::~CRegex() {
    DeleteNodes();
}

void CRegex::Compile(const char* pattern, int length, int flags) {
    Clear();
    if (pattern == nullptr) {
        return;
    }
    // A negative length holds no characters: the pattern is empty.
    CPatternCompiler(*this).CompilePattern(CStrRef(pattern, length > 0 ? length : 0), flags);
}

void CRegex::DeleteNodes() {
    for (int i = 0; i < allNodes.Count(); ++i) {
        delete *allNodes.ItemPtr(i);
    }
    allNodes.SetCount(0);
}

void CRegex::Clear() {
    DeleteNodes();
    // Only a compiled pattern has a plan to forget; an empty regex keeps the empty one, which
    // is large enough that remaking it shows in the time of compiling a short pattern.
    if (root != nullptr) {
        searchPlan = CSearchPlan();
    }
    root = nullptr;
    groupCount = 0;
    directProgram.Clear();
    memoRows = 0;
    memoRunSlots = 0;
    for (CNode*& stock : stockNodes) {
        stock = nullptr;
    }
}

int CRegex::FindGroupNumber(CStrRef name) const {
    if (root == nullptr) {
        // The group lists of an empty regex refer to deleted nodes.
        return kNoSuchGroup;
    }
    for (int i = 0; i < namedGroups.Count(); ++i) {
        const CSeqNode* seq = namedGroups.GetAt(i, nullptr);
        if (seq == nullptr) {
            continue;
        }
        const auto* mark = static_cast<const CCaptureNode*>(seq->items.GetAt(0, nullptr));
        if (mark != nullptr && name.CompareNoCase(mark->name) == 0) {
            return mark->group;
        }
    }
    return kNoSuchGroup;
}
