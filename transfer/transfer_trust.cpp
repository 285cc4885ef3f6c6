/*
 * Holds the process-wide TLS trust behind a mutex, so threads can replace it or read it while
 * connections are being set up; readers get a copy.
 */
#include "transfer/transfer_trust.h"

#include <mutex>

namespace {

std::mutex trustMutex;
TransferTrust currentTrust;

}  // namespace

TransferTrust SetTransferTrust(TransferTrust trust) {
    std::lock_guard<std::mutex> lock(trustMutex);
    TransferTrust previous = std::move(currentTrust);
    currentTrust = std::move(trust);
    return previous;
}

TransferTrust GetTransferTrust() {
    std::lock_guard<std::mutex> lock(trustMutex);
    return currentTrust;
}
