/*
 * Turns on certificate and host-name checks for a handle and applies the trust in force.
 */
#include "transfer/verified_tls.h"

#include "transfer/transfer_trust.h"

void RequireVerifiedTls(CURL* curl) {
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const TransferTrust trust = GetTransferTrust();
    if (!trust.caFile.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, trust.caFile.c_str());
        // Clearing the CA path leaves the authorities file as the only source of trust.
        curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    }
}
