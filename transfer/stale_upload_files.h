#pragma once

#include <chrono>
#include <string>

/// How old a temporary upload file must be before a later upload to its folder removes it:
/// no upload of one page takes that long, so nothing still uploading is touched.
inline constexpr std::chrono::hours kStaleUploadAge{24};

/// Whether `name` has exactly the form of the temporary name an upload gives its file:
/// "." + a file name + ".tidewell-part-" + 16 lower-case hex digits, no "/" and no control
/// characters. Only such files are ever removed by the clean-up of a folder.
bool IsTemporaryUploadName(const std::string& name);
