/*
 * Cuts a source path down to its file name, then splits that name at its last dot, by string
 * search alone.
 */
#include "workflow/split_file_name.h"

std::string SourceFileName(const std::string& path) {
    // The backslash wins over any later slash: "a\b/c" gives "b/c".
    std::size_t separator = path.rfind('\\');
    if (separator == std::string::npos) {
        separator = path.rfind('/');
    }
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string SplitSourceFileName(const std::string& path, std::string& extension) {
    const std::string name = SourceFileName(path);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        extension.clear();
        return name;
    }
    extension = name.substr(dot + 1);
    return name.substr(0, dot);
}
