#pragma once

#include <string>

#include "support/environment_scope.h"
#include "support/sftp_test_server.h"
#include "support/temporary_directory.h"

/// A HOME of the test's own for logins by SSH key: a temporary folder holding
/// ~/.ssh/id_ed25519, HOME pointing at it and no SSH agent, so that only its key files count and
/// the developer's own ~/.ssh is never read or written. Both variables come back when it ends.
class SshKeyHome {
public:
    SshKeyHome();
    SshKeyHome(const SshKeyHome&) = delete;
    SshKeyHome& operator=(const SshKeyHome&) = delete;

    /// False, with the test failed, when the key could not be made.
    bool ok() const { return ok_; }
    const std::string& path() const { return folder_.path(); }
    /// `path()` joined with `name`.
    std::string operator/(const std::string& name) const { return folder_ / name; }
    /// ~/.ssh/known_hosts, which the SSH login reads.
    std::string KnownHostsFile() const { return folder_ / ".ssh/known_hosts"; }
    /// Server options whose authorized keys take this home's key.
    SftpTestServer::Options ServerOptions() const;
    /// Writes known_hosts so that it trusts `server` and nothing else.
    void Trust(const SftpTestServer& server) const;

private:
    TemporaryDirectory folder_;
    EnvironmentVariableScope home_;
    // An agent of the developer's session would offer keys of its own.
    EnvironmentVariableScope noAgent_;
    bool ok_ = false;
};
