/*
 * Drives the openssl command to make a short-lived EC certificate authority in a temporary folder,
 * and server certificates for a host name that it signs or that sign themselves. Each issued
 * certificate gets its own numbered set of files. The certificate and its key end up together in
 * one PEM file, whose path is returned.
 */
#include "support/test_certificates.h"

#include <gtest/gtest.h>

#include <cctype>

#include "support/run_program.h"

namespace {

constexpr const char* kOpenssl = "/usr/bin/openssl";

/// Runs openssl with `arguments`; reports a failure with its output.
bool Openssl(std::vector<std::string> arguments) {
    // The program path goes in front, so arguments[1] is the openssl subcommand named in the
    // failure message.
    arguments.insert(arguments.begin(), kOpenssl);
    std::string output;
    if (RunProgram(arguments, &output) != 0) {
        ADD_FAILURE() << "openssl " << arguments[1]
                      << " failed (is openssl installed?): " << output;
        return false;
    }
    return true;
}

bool IsIpAddress(const std::string& name) {
    return !name.empty() && (name.find(':') != std::string::npos ||
                             std::isdigit(static_cast<unsigned char>(name.back())));
}

}  // namespace

TestCertificateAuthority::TestCertificateAuthority() {
    ok_ = Openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                   "-nodes", "-keyout", folder_ / "ca.key", "-out", folder_ / "ca.pem", "-days",
                   "2", "-subj", "/CN=Tidewell Test Authority", "-addext",
                   "basicConstraints=critical,CA:TRUE", "-addext",
                   "keyUsage=critical,keyCertSign,cRLSign"});
}

std::string TestCertificateAuthority::IssueServerCertificate(const std::string& hostName,
                                                             bool selfSigned) {
    // issued_ numbers the files, so the second call writes server2.key, server2.crt and
    // server2.pem beside the first set.
    const std::string name = "server" + std::to_string(++issued_);
    const std::string key = folder_ / (name + ".key");
    const std::string certificate = folder_ / (name + ".crt");
    const std::string names = (IsIpAddress(hostName) ? "IP:" : "DNS:") + hostName;
    const std::string subject = "/CN=" + hostName;
    bool made;
    if (selfSigned) {
        made = Openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-keyout", key, "-out", certificate, "-days", "2", "-subj",
                        subject, "-addext", "subjectAltName=" + names});
    } else {
        const std::string request = folder_ / (name + ".csr");
        const std::string extensions = folder_ / (name + ".ext");
        // The extension file marks the signed certificate as a non-authority server certificate
        // carrying the host in subjectAltName.
        WriteFile(extensions, "subjectAltName=" + names +
                                  "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
        made =
            Openssl({"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                     "-nodes", "-keyout", key, "-out", request, "-subj", subject}) &&
            Openssl({"x509", "-req", "-in", request, "-CA", caFile(), "-CAkey", folder_ / "ca.key",
                     "-CAcreateserial", "-out", certificate, "-days", "2", "-extfile", extensions});
    }
    if (!made) {
        return "";
    }
    const std::string combined = folder_ / (name + ".pem");
    // The certificate comes first and the key after it, in one file.
    WriteFile(combined, ReadFile(certificate) + ReadFile(key));
    return combined;
}
