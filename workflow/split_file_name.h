#pragma once

#include <string>

/// The file name part of a source path: everything after the last backslash, or, when there is
/// none, after the last slash. The target file and the remote file carry this name.
/// CMainDialog::SplitFileName splits the same name further into base name and extension.
std::string SourceFileName(const std::string& path);
