/*
 * Creates and removes per-test scratch directories, and offers small file helpers and a scoped
 * change of the current directory.
 */
#include "support/temporary_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

TemporaryDirectory::TemporaryDirectory() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; for example, TMPDIR=/var/tmp gives
    // /var/tmp/tidewell-test-XXXXXX, and mkdtemp replaces the six X in place.
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tidewell-test-XXXXXX";
    // mkdtemp rewrites its argument, so the pattern is copied into a writable NUL-terminated
    // buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        ADD_FAILURE() << "cannot create a temporary directory";
    }
    path_ = buffer.data();
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code ignored;
    // Give back write permission that a test may have taken away, so everything can go.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Only directories get 0700, because a directory without write or search permission would
        // stop remove_all from deleting its entries.
        if (it->is_directory(ignored)) {
            ::chmod(it->path().c_str(), 0700);
        }
    }
    ::chmod(path_.c_str(), 0700);
    // Every filesystem error here goes into the error_code, so the destructor never throws.
    std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // ASSERT_TRUE inside a void helper returns from WriteFile only; the calling test goes on,
    // marked failed.
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool FileExists(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0;
}

CurrentDirectoryScope::CurrentDirectoryScope(const std::string& directory) {
    previous_ = std::filesystem::current_path().string();
    // The previous directory is saved first; a directory that cannot be entered throws here, from
    // the constructor.
    std::filesystem::current_path(directory);
}

CurrentDirectoryScope::~CurrentDirectoryScope() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}
