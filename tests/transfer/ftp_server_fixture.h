#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/ftp_test_server.h"
#include "support/temporary_directory.h"
#include "support/transfer_test_data.h"
#include "transfer/internet_session.h"

namespace transfer_test {

constexpr const char* kUser = "tide user";
constexpr const char* kPassword = "pa ss#?%:@/w\\ord;x";
/// The remote folder the uploads go to, below the login directory.
constexpr const char* kFolder = "public html #?%";

/// A real FTP server on 127.0.0.1 with the folder `kFolder`, a local folder for the files to
/// upload, and a connection to the server that has changed into `kFolder`.
class FtpServerTest : public testing::Test {
protected:
    /// Starts the server with `options` (see tests/support/ftp_server.py).
    void StartServer(const std::vector<std::string>& options = {});
    /// Logs in and changes into `kFolder`; null (with a failure) when that did not work.
    std::unique_ptr<CFtpConnection> Connect(bool passive = false);

    /// The path of `name` in the remote folder, on disk.
    std::string RemotePath(const std::string& name) const;
    /// The names in the remote folder.
    std::set<std::string> RemoteNames() const;
    /// Writes `content` to a local file named `name`; returns its path.
    std::string LocalFile(const std::string& name, const std::string& content);
    /// How many lines of the server's event log start with `event`.
    int CountEvents(const std::string& event) const;

    std::unique_ptr<FtpTestServer> server;
    TemporaryDirectory local;
};

}  // namespace transfer_test
