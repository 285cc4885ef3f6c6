#include "support/sftp_test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "support/run_program.h"

extern char** environ;

namespace {

constexpr const char* kSshd = "/usr/sbin/sshd";
constexpr const char* kSshKeygen = "/usr/bin/ssh-keygen";
constexpr auto kStartTimeout = std::chrono::seconds(15);

/// A free port on 127.0.0.1: bound by the system's choice, then released for sshd.
int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return port;
}

bool AcceptsConnections(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected =
        fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return connected;
}

/// Holds an exclusive lock on the accounts' lock file while it lives: useradd and userdel of
/// tests running side by side take turns.
class AccountsLock {
public:
    AccountsLock()
        : fd_(::open("/tmp/tidewell-test-accounts.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_EX);
        }
    }
    ~AccountsLock() {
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

bool MakeSshKey(const std::string& path, const std::string& type) {
    std::string output;
    if (RunProgram({kSshKeygen, "-q", "-t", type, "-N", "", "-C", "tidewell-test", "-f", path},
                   &output) != 0) {
        ADD_FAILURE() << "ssh-keygen failed (is openssh-client installed?): " << output;
        return false;
    }
    return true;
}

TestAccount::TestAccount() {
    if (::geteuid() != 0) {
        whyNot_ = "making a test account with a password needs root";
        return;
    }
    static int made = 0;
    name_ = "tw-sftp-" + std::to_string(::getpid()) + "-" + std::to_string(++made);
    password_ = "Pw-" + RandomHex(12);
    AccountsLock lock;
    std::string output;
    if (RunProgram(
            {"/usr/sbin/useradd", "-M", "-d", "/nonexistent", "-s", "/usr/sbin/nologin", name_},
            &output) != 0) {
        whyNot_ = "useradd failed: " + output;
        return;
    }
    if (RunProgram({"/usr/sbin/chpasswd"}, &output, name_ + ":" + password_ + "\n") != 0) {
        whyNot_ = "chpasswd failed: " + output;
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

SftpTestServer::SftpTestServer(const Options& options) {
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
    writer_ = options.passwordAccount != nullptr ? options.passwordAccount->uid() : ::getuid();
    ::chmod(home().c_str(), 0755);
    if (::chown(home().c_str(), writer_, static_cast<gid_t>(-1)) != 0) {
        // Only root hands folders to another user; the current user owns it already.
    }
    WriteFile(state_ / "authorized_keys", options.authorizedKeys);
    std::string users = CurrentUserName();
    if (options.passwordAccount != nullptr) {
        users += " " + options.passwordAccount->name();
    }
    const std::string config = state_ / "sshd_config";
    WriteFile(config,
              "ListenAddress 127.0.0.1\n"
              "HostKey " +
                  hostKey_ +
                  "\n"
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
                  "ForceCommand internal-sftp -d " +
                  home() + "\n");
    const std::string log = state_ / "sshd.log";
    for (int attempt = 0; attempt < 3 && port_ == 0; ++attempt) {
        const int port = FreeLoopbackPort();
        const std::string portText = std::to_string(port);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        std::vector<std::string> arguments = {kSshd, "-D", "-e", "-f", config, "-p", portText};
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        const int spawned = posix_spawn(&pid_, kSshd, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            pid_ = -1;
            ADD_FAILURE() << "cannot start " << kSshd << ": " << std::strerror(spawned);
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (AcceptsConnections(port)) {
                port_ = port;
                break;
            }
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;  // it ended: the port was taken meanwhile, or the configuration
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    if (port_ == 0) {
        ADD_FAILURE() << "sshd did not start: " << ReadFile(log);
    }
}

SftpTestServer::~SftpTestServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::string SftpTestServer::address() const {
    return "sftp://127.0.0.1:" + std::to_string(port_);
}

std::string SftpTestServer::PublicHostKey() const {
    const std::string text = ReadFile(hostKey_ + ".pub");
    // "type base64 comment": the first two fields.
    const std::size_t first = text.find(' ');
    const std::size_t second = first == std::string::npos ? first : text.find(' ', first + 1);
    return text.substr(0, second);
}

std::string SftpTestServer::KnownHostsLine() const {
    return "[127.0.0.1]:" + std::to_string(port_) + " " + PublicHostKey();
}

std::string SftpTestServer::HostKeyFingerprint() const {
    std::string output;
    RunProgram({kSshKeygen, "-l", "-E", "sha256", "-f", hostKey_ + ".pub"}, &output);
    // "256 SHA256:... comment (ED25519)"
    const std::size_t start = output.find("SHA256:");
    if (start == std::string::npos) {
        return "";
    }
    return output.substr(start, output.find(' ', start) - start);
}

std::string SftpTestServer::MakeFolder(const std::string& name) const {
    const std::string path = home_ / name;
    std::filesystem::create_directories(path);
    ::chmod(path.c_str(), 0755);
    if (::chown(path.c_str(), writer_, static_cast<gid_t>(-1)) != 0) {
        // as in the constructor
    }
    return path;
}
