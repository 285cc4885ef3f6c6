#pragma once

#include <string>

/// What TLS connections trust besides the host's own system store. Checking never turns off:
/// the certificate chain and the host name are always verified against the store in force.
struct TransferTrust {
    /// A PEM file of certificate authorities that replaces the system's trust store; empty for
    /// the system's store. Tests trust their own authority through it, as a user would who
    /// installs a company's authority.
    std::string caFile;
};

/// Replaces the trust for later connections; returns the previous one.
TransferTrust SetTransferTrust(TransferTrust trust);
TransferTrust GetTransferTrust();
