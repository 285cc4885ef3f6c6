/*
 * Runs OpenSSH's sshd as an SFTP-only loopback server for tests, with helpers for key pairs. The
 * constructor checks for sshd, makes or takes a host key, prepares the home folder for the writing
 * user, writes authorized_keys and an sshd_config in state_, then starts sshd through
 * LoopbackDaemon and keeps the port it got. SftpCommand picks either internal-sftp or a filter
 * script in front of sftp-server as the forced command. The host-key helpers read the .pub file
 * beside hostKey_ or run ssh-keygen on it.
 */
#include "support/sftp_test_server.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/run_program.h"

namespace {

constexpr const char* kSshd = "/usr/sbin/sshd";
constexpr const char* kSshKeygen = "/usr/bin/ssh-keygen";
constexpr const char* kSftpServer = "/usr/lib/openssh/sftp-server";

}  // namespace

bool MakeSshKey(const std::string& path, const std::string& type) {
    std::string output;
    if (RunProgram({kSshKeygen, "-q", "-t", type, "-N", "", "-C", "tidewell-test", "-f", path},
                   &output) != 0) {
        // ssh-keygen's standard output and then its standard error go into the failure message.
        ADD_FAILURE() << "ssh-keygen failed (is openssh-client installed?): " << output;
        return false;
    }
    return true;
}

SftpTestServer::SftpTestServer(const Options& options) {
    // Without an executable sshd the test fails at once and port_ stays 0, so running() is false.
    if (::access(kSshd, X_OK) != 0) {
        ADD_FAILURE() << kSshd << " is missing (is openssh-server installed?)";
        return;
    }
    hostKey_ = options.hostKey;
    if (hostKey_.empty()) {
        hostKey_ = state_ / "host_key";
        if (!MakeSshKey(hostKey_)) {
            return;
        }
    }
    // sshd started by root separates its privileges into this folder, which a container that
    // never booted the service lacks.
    if (::geteuid() == 0) {
        ::mkdir("/run/sshd", 0755);
    }
    // writer_ owns home() and every folder from MakeFolder: the password account when there is
    // one, else the current user.
    writer_ = options.passwordAccount != nullptr ? options.passwordAccount->uid() : ::getuid();
    ::chmod(home().c_str(), 0755);
    if (::chown(home().c_str(), writer_, static_cast<gid_t>(-1)) != 0) {
        // Only root hands folders to another user; the current user owns it already.
    }
    // The key file lives in state_ and is named by AuthorizedKeysFile in the config, so key logins
    // use these keys rather than the user's own file.
    WriteFile(state_ / "authorized_keys", options.authorizedKeys);
    // AllowUsers lists the current user and, when given, the password account; sshd refuses any
    // other user.
    std::string users = CurrentUserName();
    if (options.passwordAccount != nullptr) {
        users += " " + options.passwordAccount->name();
    }
    std::string moreHostKeys;
    for (const std::string& key : options.moreHostKeys) {
        moreHostKeys += "HostKey " + key + "\n";
    }
    const std::string config = state_ / "sshd_config";
    // PidFile none writes no pid file, StrictModes no skips sshd's checks of file modes and
    // ownership, and ForceCommand makes every login run the SFTP command whatever the client asks
    // for.
    WriteFile(config,
              "ListenAddress 127.0.0.1\n"
              "HostKey " +
                  hostKey_ + "\n" + moreHostKeys +
                  "PidFile none\n"
                  "UsePAM no\n"
                  "StrictModes no\n"
                  "PubkeyAuthentication yes\n"
                  "PasswordAuthentication " +
                  std::string(options.passwordAccount != nullptr ? "yes" : "no") +
                  "\n"
                  "KbdInteractiveAuthentication no\n"
                  "PermitRootLogin yes\n"
                  "AuthorizedKeysFile " +
                  (state_ / "authorized_keys") +
                  "\n"
                  "AllowUsers " +
                  users +
                  "\n"
                  "MaxStartups 30\n"
                  "LogLevel ERROR\n"
                  "Subsystem sftp internal-sftp\n"
                  "ForceCommand " +
                  SftpCommand(options) + "\n");
    const std::string sshd = kSshd;
    // -D keeps sshd in the foreground and -e sends its log to standard error, which LoopbackDaemon
    // writes to sshd.log.
    daemon_ = std::make_unique<LoopbackDaemon>(
        [&](int port) {
            return std::vector<std::string>{
                sshd, "-D", "-e", "-f", config, "-p", std::to_string(port)};
        },
        state_ / "sshd.log");
    // 0 when sshd never accepted connections.
    port_ = daemon_->port();
}

SftpTestServer::~SftpTestServer() = default;

std::string SftpTestServer::SftpCommand(const Options& options) const {
    // With neither option, internal-sftp starting in home() serves the login; either option routes
    // sftp-server through the filter script, and --no-extensions wins when both are set.
    if (!options.withoutExtensions && !options.refusesPosixRename) {
        return "internal-sftp -d " + home();
    }
    return "/usr/bin/python3 " + std::string(TIDEWELL_SOURCE_DIR) +
           "/tests/support/sftp_filter.py " +
           (options.withoutExtensions ? "--no-extensions " : "--refuse-posix-rename ") +
           kSftpServer + " -d " + home();
}

std::string SftpTestServer::address() const {
    return "sftp://127.0.0.1:" + std::to_string(port_);
}

std::string SftpTestServer::PublicHostKey() const {
    return PublicSshKey(hostKey_);
}

std::string PublicSshKey(const std::string& path) {
    const std::string text = ReadFile(path + ".pub");
    // "type base64 comment": the first two fields.
    const std::size_t first = text.find(' ');
    // Example: "ssh-ed25519 KEY tidewell-test" gives "ssh-ed25519 KEY"; with no second space,
    // substr up to npos keeps the whole text.
    const std::size_t second = first == std::string::npos ? first : text.find(' ', first + 1);
    return text.substr(0, second);
}

// The bracketed host:port form is how known_hosts names a host on a port other than 22.
std::string SftpTestServer::KnownHostsLine() const {
    return "[127.0.0.1]:" + std::to_string(port_) + " " + PublicHostKey();
}

std::string SftpTestServer::HostKeyFingerprint() const {
    std::string output;
    // The exit status is not checked; output without "SHA256:" gives an empty result.
    RunProgram({kSshKeygen, "-l", "-E", "sha256", "-f", hostKey_ + ".pub"}, &output);
    // "256 SHA256:... comment (ED25519)"
    const std::size_t start = output.find("SHA256:");
    if (start == std::string::npos) {
        return "";
    }
    // Cuts from "SHA256:" to the next space; with no space after it, find gives npos and the rest
    // of the output is kept.
    return output.substr(start, output.find(' ', start) - start);
}

std::string SftpTestServer::MakeFolder(const std::string& name) const {
    const std::string path = home_ / name;
    // create_directories also makes missing parents, but only the last folder gets mode 0755 and
    // writer_ as owner; failures of chmod and chown are ignored.
    std::filesystem::create_directories(path);
    ::chmod(path.c_str(), 0755);
    if (::chown(path.c_str(), writer_, static_cast<gid_t>(-1)) != 0) {
        // as in the constructor
    }
    return path;
}
