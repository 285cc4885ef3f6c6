#include "regex/compiler/set_case_folding.h"

#include "regex/compiler/char_tests.h"
#include "regex/nodes/char_set_node.h"

namespace {

/// Characters compare as unsigned byte values, in the sets as in the nodes.
int ByteAt(const CStrBuf& buffer, int index) {
    return static_cast<unsigned char>(buffer.CharAt(index));
}

/// True when `c` lies in one of the set's ranges or is one of its single characters.
bool SetHolds(const CCharSetNode& set, int c) {
    for (int i = 0; i + 1 < set.ranges.Count(); i += 2) {
        if (ByteAt(set.ranges, i) <= c && c <= ByteAt(set.ranges, i + 1)) {
            return true;
        }
    }
    for (int i = 0; i < set.chars.Count(); ++i) {
        if (ByteAt(set.chars, i) == c) {
            return true;
        }
    }
    return false;
}

/// Adds the letters of one case that the range (low, high) covers, mapped to the other case,
/// unless the range already holds them. `first` and `last` are that case's letters (A and Z,
/// or a and z); `toOther` maps them.
void AddRangePartner(CCharSetNode& set, int low, int high, char first, char last,
                     char (*toOther)(char)) {
    if (low > last || high < first) {
        return;
    }
    const int l = toOther(static_cast<char>(low > first ? low : first));
    const int h = toOther(static_cast<char>(high < last ? high : last));
    if (low <= l && h <= high) {
        return;
    }
    set.ranges.AddChar(static_cast<char>(l), 1);
    set.ranges.AddChar(static_cast<char>(h), 1);
}

}  // namespace

void AddOtherCase(CCharSetNode& set) {
    const int rangeChars = set.ranges.Count();
    const int charCount = set.chars.Count();
    for (int i = 0; i + 1 < rangeChars; i += 2) {
        const int low = ByteAt(set.ranges, i);
        const int high = ByteAt(set.ranges, i + 1);
        AddRangePartner(set, low, high, 'A', 'Z', pattern_chars::ToLower);
        AddRangePartner(set, low, high, 'a', 'z', pattern_chars::ToUpper);
    }
    for (int i = 0; i < charCount; ++i) {
        const char c = set.chars.CharAt(i);
        if (pattern_chars::IsUpper(c) && !SetHolds(set, pattern_chars::ToLower(c))) {
            set.chars.AddChar(pattern_chars::ToLower(c), 1);
        }
        if (pattern_chars::IsLower(c) && !SetHolds(set, pattern_chars::ToUpper(c))) {
            set.chars.AddChar(pattern_chars::ToUpper(c), 1);
        }
    }
}
