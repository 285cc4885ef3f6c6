/*
 * Builds a throwaway HOME holding an SSH key and ties it to an SftpTestServer: ServerOptions()
 * authorizes the public key, and Trust() writes known_hosts for one server.
 */
#include "support/ssh_key_home.h"

#include <filesystem>

SshKeyHome::SshKeyHome()
    : home_("HOME", folder_.path().c_str()), noAgent_("SSH_AUTH_SOCK", nullptr) {
    std::filesystem::create_directory(folder_ / ".ssh");
    ok_ = MakeSshKey(folder_ / ".ssh/id_ed25519");
}

SftpTestServer::Options SshKeyHome::ServerOptions() const {
    SftpTestServer::Options options;
    options.authorizedKeys = ReadFile(folder_ / ".ssh/id_ed25519.pub");
    return options;
}

void SshKeyHome::Trust(const SftpTestServer& server) const {
    WriteFile(KnownHostsFile(), server.KnownHostsLine() + "\n");
}
