#pragma once

#include <sys/types.h>

#include <string>

/// A user account made for one test (root only): no login shell, a random password, and
/// `home` as its home folder (none by default). Removed by the destructor.
class TestAccount {
public:
    explicit TestAccount(const std::string& home = "/nonexistent");
    ~TestAccount();
    TestAccount(const TestAccount&) = delete;
    TestAccount& operator=(const TestAccount&) = delete;

    /// False when the account could not be made (not root, or no useradd): `whyNot()` says why.
    bool ok() const { return ok_; }
    const std::string& whyNot() const { return whyNot_; }
    const std::string& name() const { return name_; }
    const std::string& password() const { return password_; }
    uid_t uid() const { return uid_; }

private:
    std::string name_;
    std::string password_;
    std::string whyNot_;
    uid_t uid_ = 0;
    bool ok_ = false;
};

/// The name of the user running the test.
std::string CurrentUserName();
