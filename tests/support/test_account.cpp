/*
 * Makes and removes throwaway system accounts with useradd, chpasswd and userdel, and takes a file
 * lock around those calls so that processes run them one at a time. The constructor names the
 * account from the process id and a counter and gives it a random password. It sets ok() only once
 * getpwnam finds the account, and the destructor removes the account only in that case.
 */
#include "support/test_account.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include "support/run_program.h"

namespace {

/// Holds an exclusive lock on the accounts' lock file while it lives: useradd and userdel of
/// tests running side by side take turns.
class AccountsLock {
public:
    AccountsLock()
        : fd_(::open("/tmp/tidewell-test-accounts.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        // If the lock file cannot be opened, no lock is taken and the work goes on without one.
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_EX);
        }
    }
    ~AccountsLock() {
        // Closing the descriptor releases the flock.
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    AccountsLock(const AccountsLock&) = delete;
    AccountsLock& operator=(const AccountsLock&) = delete;

private:
    int fd_;
};

std::string RandomHex(std::size_t bytes) {
    std::string text;
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    for (std::size_t i = 0; i < bytes && fd >= 0; ++i) {
        unsigned char byte = 0;
        // A failed read skips that byte, so the text can be shorter than two digits per byte; 12
        // bytes normally give 24 hex digits.
        if (::read(fd, &byte, 1) == 1) {
            static const char digits[] = "0123456789abcdef";
            text += digits[byte >> 4];
            text += digits[byte & 15];
        }
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return text;
}

}  // namespace

std::string CurrentUserName() {
    const passwd* account = ::getpwuid(::getuid());
    return account != nullptr ? account->pw_name : "";
}

TestAccount::TestAccount(const std::string& home) {
    if (::geteuid() != 0) {
        whyNot_ = "making a test account with a password needs root";
        return;
    }
    static int made = 0;
    // For example, the second account of process 4321 is tw-sftp-4321-2; the static counter keeps
    // names apart within one process.
    name_ = "tw-sftp-" + std::to_string(::getpid()) + "-" + std::to_string(++made);
    password_ = "Pw-" + RandomHex(12);
    AccountsLock lock;
    std::string output;
    if (RunProgram({"/usr/sbin/useradd", "-M", "-d", home, "-s", "/usr/sbin/nologin", name_},
                   &output) != 0) {
        whyNot_ = "useradd failed: " + output;
        return;
    }
    if (RunProgram({"/usr/sbin/chpasswd"}, &output, name_ + ":" + password_ + "\n") != 0) {
        whyNot_ = "chpasswd failed: " + output;
        // useradd already succeeded, so the account is deleted again before giving up.
        RunProgram({"/usr/sbin/userdel", name_});
        return;
    }
    const passwd* account = ::getpwnam(name_.c_str());
    uid_ = account != nullptr ? account->pw_uid : 0;
    ok_ = account != nullptr;
}

TestAccount::~TestAccount() {
    if (ok_) {
        AccountsLock lock;
        RunProgram({"/usr/sbin/userdel", name_});
    }
}
