#pragma once

#include <stdexcept>
#include <string>

/// A failed file operation: which file, what was attempted and the system's reason.
class CFileException : public std::runtime_error {
public:
    /// `operation` is a short verb phrase ("open", "read", "write"); `errorNumber` an errno value.
    CFileException(std::string path, std::string operation, int errorNumber);
    /// For failures that carry their own reason rather than an errno value.
    CFileException(std::string path, std::string operation, const std::string& reason);

    const std::string& path() const { return path_; }
    const std::string& operation() const { return operation_; }
    /// The errno value of the failure, 0 when the reason is not a system error.
    int errorNumber() const { return errorNumber_; }
    const std::string& reason() const { return reason_; }

    /// The text of the error box: the operation, the path and the reason.
    std::string Describe() const;

private:
    std::string path_;
    std::string operation_;
    int errorNumber_;
    std::string reason_;
};
