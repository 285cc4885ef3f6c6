#pragma once

#include <string>

#include "transfer/transfer_trust.h"

namespace transfer_test {

/// Trusts the authority in `caFile` in place of the system's store while it lives.
class TrustScope {
public:
    explicit TrustScope(const std::string& caFile) : previous_(SetTransferTrust({caFile})) {}
    ~TrustScope() { SetTransferTrust(previous_); }
    TrustScope(const TrustScope&) = delete;
    TrustScope& operator=(const TrustScope&) = delete;

private:
    TransferTrust previous_;
};

}  // namespace transfer_test
