// The node registry and the 17 shared stock nodes of a regex.

#include "regex/compiler/pattern_compiler.h"
#include "regex/nodes/nodes.h"
#include "regex/regex.h"

namespace {

/// Stock node types: the empty node, then eight character classes built forward (1 to 8) and
/// the same eight built right to left (9 to 16).
enum StockType : int {
    kStockEmpty = 0,
    kStockAny = 1,
    kStockAnyButNewline = 2,
    kStockWord = 3,
    kStockNotWord = 4,
    kStockSpace = 5,
    kStockNotSpace = 6,
    kStockDigit = 7,
    kStockNotDigit = 8,
    kStockBackwardOffset = 8,
};

void AddRange(CCharSetNode* set, char low, char high) {
    set->ranges.AddChar(low, 1);
    set->ranges.AddChar(high, 1);
}

/// Builds one of the class types 1 to 8, forward or right to left.
CCharSetNode* NewStockClass(int type, int backward) {
    switch (type) {
        case kStockAny:
            return new CCharSetNode(backward, 0);
        case kStockAnyButNewline: {
            auto* set = new CCharSetNode(backward, 0);
            set->chars.AddChar('\n', 1);
            return set;
        }
        case kStockWord:
        case kStockNotWord: {
            auto* set = new CCharSetNode(backward, type == kStockWord ? 1 : 0);
            AddRange(set, 'A', 'Z');
            AddRange(set, 'a', 'z');
            AddRange(set, '0', '9');
            set->chars.AddChar('_', 1);
            return set;
        }
        case kStockSpace:
        case kStockNotSpace: {
            auto* set = new CCharSetNode(backward, type == kStockSpace ? 1 : 0);
            // The same six white-space bytes in both directions.
            set->chars.Append(" \t\r\n\f\v", 6, 1);
            return set;
        }
        default: {
            auto* set = new CCharSetNode(backward, type == kStockDigit ? 1 : 0);
            AddRange(set, '0', '9');
            return set;
        }
    }
}

}  // namespace

void CPatternCompiler::RegisterOwned(CNode* node) {
    regex.allNodes.Push(node);
}

CNode* CPatternCompiler::GetStockNode(int type) {
    if (type < 0 || type >= kStockNodeCount) {
        type = kStockEmpty;
    }
    CNode*& slot = regex.stockNodes[type];
    if (slot == nullptr) {
        if (type == kStockEmpty) {
            slot = RegisterNode(new CEmptyNode());
        } else if (type > kStockBackwardOffset) {
            slot = RegisterNode(NewStockClass(type - kStockBackwardOffset, 1));
        } else {
            slot = RegisterNode(NewStockClass(type, 0));
        }
    }
    return slot;
}

CNode* CPatternCompiler::NewStringNode(const char* chars, int count, int f) {
    return RegisterNode(
        new CStringNode(chars, count, (f & BACKWARD) != 0 ? 1 : 0, (f & CASELESS) != 0 ? 1 : 0));
}
