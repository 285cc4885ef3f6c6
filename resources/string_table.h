#pragma once

#include <string>

/// The string resource `id` in English, or an empty text when there is no such string. The
/// windows show it through the "StringTable" translation context.
std::string LoadResourceString(int id);
