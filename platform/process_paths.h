#pragma once

#include <string>

/// The process's current directory; empty when it cannot be determined.
std::string GetCurrentDirectory();

/// The full path of the program's executable file; empty when it cannot be determined.
std::string GetModuleFileName();
