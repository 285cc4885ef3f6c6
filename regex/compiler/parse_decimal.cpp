/*
 * Reads small decimal numbers from pattern text: ParseDecimal takes at most three digits with
 * white space around them, and ReadWholeNumber accepts a name only when that parse uses all of it.
 */
#include "regex/compiler/parse_decimal.h"

#include "regex/compiler/char_tests.h"

int ParseDecimal(const char*& text, int& value) {
    const char* at = text;
    while (pattern_chars::IsSpace(*at)) {
        ++at;
    }
    if (!pattern_chars::IsDigit(*at)) {
        return 0;
    }
    int number = 0;
    for (int digits = 0; digits < 3 && pattern_chars::IsDigit(*at); ++digits, ++at) {
        number = number * 10 + (*at - '0');
    }
    while (pattern_chars::IsSpace(*at)) {
        ++at;
    }
    value = number;
    text = at;
    return 1;
}

bool ReadWholeNumber(const CStrBuf& name, int& value) {
    const char* start = name.CStr();
    const char* text = start;
    int number = 0;
    // ` 12 ` gives 12; `12a` fails on the `a` left over.
    if (ParseDecimal(text, number) == 0 || text != start + name.Count()) {
        return false;
    }
    value = number;
    return true;
}
