/*
 * Compares two byte strings for equality ignoring letter case, so "Key" equals "KEY" while "ab"
 * and "abc" differ at once by length.
 */
#include "platform/caseless_compare.h"

#include <cctype>

bool EqualsIgnoringCase(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) {
        return false;
    }
    for (std::size_t i = 0; i < left.size(); ++i) {
        // Each byte goes to toupper as unsigned char, since a negative char value is outside
        // toupper's allowed range.
        if (std::toupper(static_cast<unsigned char>(left[i])) !=
            std::toupper(static_cast<unsigned char>(right[i]))) {
            return false;
        }
    }
    return true;
}
