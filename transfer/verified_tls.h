#pragma once

#include <curl/curl.h>

/// Makes `curl` verify the server's certificate chain and host name against the trust in force
/// (GetTransferTrust): the system's store, or the authorities file that replaces it.
void RequireVerifiedTls(CURL* curl);
