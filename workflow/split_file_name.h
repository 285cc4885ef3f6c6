#pragma once

#include <string>

/// The file name part of a source path: everything after the last backslash, or, when there is
/// none, after the last slash. The target file and the remote file carry this name.
std::string SourceFileName(const std::string& path);

/// Splits the file name part of `path` (see SourceFileName) into its base name (returned) and
/// `extension` (after the last dot, without it; empty for a name without a dot).
/// CMainDialog::SplitFileName is this operation.
std::string SplitSourceFileName(const std::string& path, std::string& extension);
