#pragma once

/// Whether the `count` characters at `a` equal those at `b`. With `ignoreCase` the letters a to
/// z and A to Z also equal their other case; every other byte must match exactly, whatever the
/// user's locale.
bool EqualText(const char* a, const char* b, int count, int ignoreCase);
