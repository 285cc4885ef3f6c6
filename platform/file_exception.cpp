/*
 * Builds CFileException messages such as Cannot read "/a/b": No such file or directory, taking the
 * reason from an errno value through strerror_r or from text the caller gives.
 */
#include "platform/file_exception.h"

#include <cstring>

namespace {

std::string SystemReason(int errorNumber) {
    char buffer[256];
    // The GNU strerror_r returns the text, which may or may not be the buffer.
    return strerror_r(errorNumber, buffer, sizeof buffer);
}

std::string Message(const std::string& path, const std::string& operation,
                    const std::string& reason) {
    return "Cannot " + operation + " \"" + path + "\": " + reason;
}

}  // namespace

CFileException::CFileException(std::string path, std::string operation, int errorNumber)
    : CFileException(std::move(path), std::move(operation), SystemReason(errorNumber)) {
    // Set after delegating, because the reason-taking constructor stores 0 here.
    errorNumber_ = errorNumber;
}

CFileException::CFileException(std::string path, std::string operation, const std::string& reason)
    : std::runtime_error(Message(path, operation, reason)),
      path_(std::move(path)),
      operation_(std::move(operation)),
      errorNumber_(0),
      reason_(reason) {}

std::string CFileException::Describe() const {
    return what();
}
