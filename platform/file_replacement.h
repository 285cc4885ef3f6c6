#pragma once

#include <cstddef>
#include <string>

/// Replaces the file at `path` with `size` bytes of `data` in one step: the bytes go to a new
/// temporary file in the same directory, which is then renamed over `path`. A file that already
/// exists keeps its permission bits. When anything fails the temporary file is removed, the
/// previous file stays as it was, and a CFileException naming `path` is raised.
void ReplaceFileContent(const std::string& path, const char* data, std::size_t size);
