/*
 * Implements the FtpServerTest helpers: starting the test server with the fixture's credentials,
 * logging in and changing into kFolder, and reading the remote folder and the server's event log
 * straight from disk. This lets tests check results without going through FTP. StartServer must
 * run before the other helpers, because each of them dereferences `server`.
 */
#include "tests/transfer/ftp_server_fixture.h"

#include <filesystem>

namespace transfer_test {

void FtpServerTest::StartServer(const std::vector<std::string>& options) {
    server = std::make_unique<FtpTestServer>(kUser, kPassword, options);
    // A failed ASSERT here returns only from StartServer and the test goes on, but the remote
    // folder is then not created.
    ASSERT_TRUE(server->running());
    std::filesystem::create_directory(server->home() + "/" + kFolder);
}

std::unique_ptr<CFtpConnection> FtpServerTest::Connect(bool passive) {
    CInternetSession session("Tidewell test");
    std::unique_ptr<CFtpConnection> connection;
    // A failed login or folder change is recorded as a non-fatal failure and null is returned, so
    // callers must check the result before using it.
    try {
        connection = session.GetFtpConnection(server->address(), kUser, kPassword, 0, passive);
    } catch (const CInternetException& error) {
        ADD_FAILURE() << "cannot log in: " << error.what();
        return nullptr;
    }
    if (!connection->SetCurrentDirectory(kFolder)) {
        ADD_FAILURE() << "cannot change the folder: " << connection->LastError();
        return nullptr;
    }
    return connection;
}

std::string FtpServerTest::RemotePath(const std::string& name) const {
    return server->home() + "/" + kFolder + "/" + name;
}

std::set<std::string> FtpServerTest::RemoteNames() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(server->home() + "/" + kFolder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

std::string FtpServerTest::LocalFile(const std::string& name, const std::string& content) {
    const std::string path = local / name;
    WriteFile(path, content);
    return path;
}

int FtpServerTest::CountEvents(const std::string& event) const {
    int count = 0;
    for (const std::string& line : server->Events()) {
        // `rfind(event, 0) == 0` is a prefix test, so "COMMAND PROT" also counts a line such as
        // "COMMAND PROT P".
        count += line.rfind(event, 0) == 0 ? 1 : 0;
    }
    return count;
}

}  // namespace transfer_test
