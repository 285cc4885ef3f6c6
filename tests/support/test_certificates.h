#pragma once

#include <string>

#include "support/temporary_directory.h"

/// A certificate authority made for one test with the openssl command, and server
/// certificates it signs: what a company's own authority and its servers look like.
class TestCertificateAuthority {
public:
    /// Makes the authority; `ok()` tells whether that worked (a failure is reported).
    TestCertificateAuthority();
    bool ok() const { return ok_; }
    /// The authority's certificate (PEM): what a user adds to the trusted ones.
    std::string caFile() const { return folder_ / "ca.pem"; }
    /// Makes a key and a certificate for `hostName` (an IP address or a DNS name) signed by
    /// the authority, or by no one when `selfSigned`; returns the path of one PEM file that
    /// holds the certificate and its key, empty on failure (reported).
    std::string IssueServerCertificate(const std::string& hostName, bool selfSigned = false);

private:
    TemporaryDirectory folder_;
    int issued_ = 0;
    bool ok_ = false;
};
