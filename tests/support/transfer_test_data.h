#pragma once

#include <cstddef>
#include <string>

#include "transfer/internet_session.h"

/// Every byte value, NUL runs among them, over `size` bytes: a page that shows any byte the
/// transfer would change.
std::string EveryByteValue(std::size_t size);

/// Shortens the FTP timeouts while it lives, so that failing connections fail fast; the
/// previous timeouts come back even when an assertion ends the test early.
class ShortFtpTimeouts {
public:
    explicit ShortFtpTimeouts(FtpTimeouts timeouts) : previous_(SetFtpTimeouts(timeouts)) {}
    ~ShortFtpTimeouts() { SetFtpTimeouts(previous_); }
    ShortFtpTimeouts(const ShortFtpTimeouts&) = delete;
    ShortFtpTimeouts& operator=(const ShortFtpTimeouts&) = delete;

private:
    FtpTimeouts previous_;
};
