#pragma once

/// Character tests and case mappings of the pattern compiler.
///
/// They behave as the C library's functions under the default "C" locale (only the ASCII
/// letters have a case, only tab, line feed, vertical tab, form feed, carriage return and space
/// are white space), whatever locale the program runs in, and accept any char, including bytes
/// from 128 up, which belong to no class.
namespace pattern_chars {

inline bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
inline bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
inline bool IsLower(char c) {
    return c >= 'a' && c <= 'z';
}
inline char ToUpper(char c) {
    return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}
inline char ToLower(char c) {
    return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

/// Value of a hexadecimal digit, or -1 when `c` is none.
inline int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace pattern_chars
