#pragma once

#include "regex/base/string_buffer.h"

/// Reads a small decimal number at `text` (NUL-terminated): white space is skipped, then at
/// most three digits are read into `value`, then the white space after them is skipped, and
/// `text` moves past everything read. Returns 1 when a number was read; returns 0 and leaves
/// `text` and `value` alone when no digit follows the leading white space. A fourth digit is
/// not read: it stays in front of `text`.
int ParseDecimal(const char*& text, int& value);

/// True when the whole of `name` is one number for ParseDecimal (1 to 3 digits with optional
/// white space around them); the number goes to `value`. This is how a name that is a number
/// turns into a group number. The buffer keeps a NUL after its characters.
bool ReadWholeNumber(const CStrBuf& name, int& value);
