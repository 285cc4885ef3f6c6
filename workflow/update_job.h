#pragma once

#include <string>

/// The file name part of a source path: everything after the last backslash, or, when there is
/// none, after the last slash. The target file and the remote file carry this name.
std::string SourceFileName(const std::string& path);
