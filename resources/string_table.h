#pragma once

#include <string>

/// The string resource `id`, or an empty text when there is no such string.
std::string LoadResourceString(int id);
