#pragma once

#include <string_view>

/// True when `left` and `right` hold the same characters, letters compared without regard to
/// case (byte by byte, as the C library's toupper sees them). The INI functions compare section
/// and key names this way, the resource functions resource type names.
bool EqualsIgnoringCase(std::string_view left, std::string_view right);
