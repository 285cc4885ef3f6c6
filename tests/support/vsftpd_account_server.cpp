/*
 * Pairs a TestAccount whose home is a temporary folder with a VsftpdTestServer for that account;
 * the server is made only when the account was.
 */
#include "support/vsftpd_account_server.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

// home_ is declared before account_, so its path exists when the account is made with it.
VsftpdAccountServer::VsftpdAccountServer(const std::string& certificate) : account_(home_.path()) {
    if (!account_.ok()) {
        return;
    }
    VsftpdTestServer::Options options;
    options.account = &account_;
    options.home = home_.path();
    options.certificate = certificate;
    server_ = std::make_unique<VsftpdTestServer>(options);
}

std::string VsftpdAccountServer::whyNot() const {
    return "vsftpd logs in system accounts only: " + account_.whyNot();
}

bool VsftpdAccountServer::MakeFolder(const std::string& name) const {
    const std::string path = home_ / name;
    std::filesystem::create_directory(path);
    // A gid of -1 leaves the folder's group unchanged and hands over only the owner.
    if (::chown(path.c_str(), account_.uid(), static_cast<gid_t>(-1)) != 0) {
        ADD_FAILURE() << "cannot hand " << path << " to " << account_.name();
        return false;
    }
    return true;
}
