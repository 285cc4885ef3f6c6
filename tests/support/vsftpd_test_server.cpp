#include "support/vsftpd_test_server.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

constexpr const char* kVsftpd = "/usr/sbin/vsftpd";

}  // namespace

VsftpdTestServer::VsftpdTestServer(const Options& options) {
    if (::access(kVsftpd, X_OK) != 0) {
        ADD_FAILURE() << kVsftpd << " is missing (is vsftpd installed?)";
        return;
    }
    if (options.account == nullptr || !options.account->ok()) {
        ADD_FAILURE() << "vsftpd needs an account to log in with";
        return;
    }
    ::chmod(options.home.c_str(), 0755);
    if (::chown(options.home.c_str(), options.account->uid(), static_cast<gid_t>(-1)) != 0) {
        ADD_FAILURE() << "cannot hand " << options.home << " to " << options.account->name();
        return;
    }
    // vsftpd insists on an empty folder, owned by root and writable by no one, for its
    // unprivileged parts.
    const std::string empty = state_ / "empty";
    std::filesystem::create_directory(empty);
    ::chmod(empty.c_str(), 0755);
    ::chmod(state_.path().c_str(), 0755);
    std::string tls = "ssl_enable=NO\n";
    if (!options.certificate.empty()) {
        tls =
            "ssl_enable=YES\n"
            "rsa_cert_file=" +
            options.certificate + "\nrsa_private_key_file=" + options.certificate +
            "\n"
            "force_local_logins_ssl=YES\n"
            "force_local_data_ssl=YES\n";
    }
    const std::string config = state_ / "vsftpd.conf";
    const std::string log = state_ / "vsftpd.log";
    // The PAM service name is one the system does not define, so PAM's default rules apply:
    // the service that Debian ships also demands a login shell, which the test account lacks.
    // The sandbox and namespace isolation are off because containers often forbid them.
    WriteFile(config,
              "listen=YES\n"
              "listen_ipv6=NO\n"
              "listen_address=127.0.0.1\n"
              "background=NO\n"
              "anonymous_enable=NO\n"
              "local_enable=YES\n"
              "write_enable=YES\n"
              "local_umask=022\n"
              "userlist_enable=NO\n"
              "pam_service_name=tidewell-test\n"
              "seccomp_sandbox=NO\n"
              "isolate=NO\n"
              "isolate_network=NO\n"
              "connect_from_port_20=NO\n"
              "pasv_enable=YES\n"
              "pasv_address=127.0.0.1\n"
              "secure_chroot_dir=" +
                  empty + "\nxferlog_enable=YES\nvsftpd_log_file=" + log + "\n" + tls);
    const std::string program = kVsftpd;
    daemon_ = std::make_unique<LoopbackDaemon>(
        [&](int port) {
            // The configuration file comes first: vsftpd reads it before the first -o option.
            return std::vector<std::string>{program, config,
                                            "-olisten_port=" + std::to_string(port)};
        },
        state_ / "vsftpd.out");
}

std::string VsftpdTestServer::address() const {
    return "127.0.0.1:" + std::to_string(port());
}

std::string VsftpdTestServer::Log() const {
    return ReadFile(state_ / "vsftpd.log");
}

std::size_t VsftpdTestServer::Uploads() const {
    const std::string log = Log();
    std::size_t count = 0;
    for (std::size_t at = log.find("OK UPLOAD"); at != std::string::npos;
         at = log.find("OK UPLOAD", at + 1)) {
        ++count;
    }
    return count;
}
