#pragma once

#include <memory>
#include <string>

#include "support/temporary_directory.h"
#include "support/test_account.h"
#include "support/vsftpd_test_server.h"

/// vsftpd that logs in an account made for the test, whose home is a temporary folder. Making
/// the account needs root: where it cannot be made, `accountMade()` is false, `whyNot()` says
/// why (the test skips with it) and no server starts.
class VsftpdAccountServer {
public:
    /// `certificate`: as VsftpdTestServer::Options::certificate; empty for plain FTP.
    explicit VsftpdAccountServer(const std::string& certificate = "");
    VsftpdAccountServer(const VsftpdAccountServer&) = delete;
    VsftpdAccountServer& operator=(const VsftpdAccountServer&) = delete;

    bool accountMade() const { return account_.ok(); }
    std::string whyNot() const;
    const TestAccount& account() const { return account_; }
    /// The account's home folder, where every login starts.
    const std::string& home() const { return home_.path(); }
    /// The running server; only when `accountMade()`.
    const VsftpdTestServer& server() const { return *server_; }
    /// Makes the folder `name` in the account's home, owned by the account so that it may
    /// write there; false, with the test failed, when it cannot be handed over.
    bool MakeFolder(const std::string& name) const;

private:
    TemporaryDirectory home_;
    TestAccount account_;
    std::unique_ptr<VsftpdTestServer> server_;
};
