/*
 * Splits text into lines, and appends a line to a file through POSIX calls. AppendTextLine checks
 * the file through the descriptor it opened rather than by path.
 */
#include "transfer/text_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::vector<std::string> SplitTextLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // An empty text gives no lines, and a final line feed leaves no empty last piece, while
    // "a\n\nb" gives "a", "", "b".
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string AppendTextLine(const std::string& path, const std::string& line, LinkPolicy links) {
    // O_NONBLOCK keeps the open from waiting on a FIFO, which the regular-file check then refuses;
    // O_RDWR allows the pread below.
    int flags = O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK;
    if (links == LinkPolicy::Refuse) {
        flags |= O_NOFOLLOW;
    }
    const int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0) {
        return "Cannot open " + path + ": " + std::strerror(errno);
    }
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return path + " is not a regular file";
    }
    std::string text = line + "\n";
    if (status.st_size > 0) {
        char last = '\n';
        // A file ending in "x" gets a line feed before the new line, so the new line starts on its
        // own; O_APPEND still places the write at the end.
        if (::pread(fd, &last, 1, status.st_size - 1) == 1 && last != '\n') {
            text = "\n" + text;
        }
    }
    const ssize_t written = ::write(fd, text.data(), text.size());
    // Saved before close, which may change errno.
    const int error = errno;
    ::close(fd);
    // A short write counts as a failure, just as an error does.
    if (written != static_cast<ssize_t>(text.size())) {
        return "Cannot write " + path + ": " + std::strerror(error);
    }
    return "";
}
