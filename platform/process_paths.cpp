/*
 * Gives the current directory and the executable's path, each by retrying into a doubling buffer
 * until the result fits. Any other failure gives an empty string.
 */
#include "platform/process_paths.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

std::string GetCurrentDirectory() {
    std::vector<char> buffer(512);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        // Any error other than ERANGE gives an empty string, and so does a buffer already past 1
        // MiB.
        if (errno != ERANGE || buffer.size() > (1u << 20)) {
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

std::string GetModuleFileName() {
    std::vector<char> buffer(512);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return {};
        }
        // readlink adds no NUL and cuts without warning, so a length equal to the buffer size may
        // be cut off and is retried larger.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}
