#pragma once

#include <curl/curl.h>

#include <memory>

/// Ends a libcurl handle that a unique_ptr owns.
struct CurlEasyCleanup {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

/// Frees a libcurl string list that a unique_ptr owns.
struct CurlListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

using CurlEasyHandle = std::unique_ptr<CURL, CurlEasyCleanup>;
using CurlStringList = std::unique_ptr<curl_slist, CurlListFree>;
