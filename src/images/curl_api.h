#pragma once

#include <curl/curl.h>

#include "common/error.h"

namespace quirel::images {

// The libcurl functions the downloads use. libcurl and the thirty-odd
// libraries it pulls in (TLS, compression, name lookup, directory access)
// cost every process start tens of milliseconds, so they are opened only
// when a document has a web image.
struct CurlApi {
  CURLcode (*global_init)(long flags);
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL* easy, CURLoption option, ...);
  CURLcode (*easy_getinfo)(CURL* easy, CURLINFO info, ...);
  void (*easy_cleanup)(CURL* easy);
  const char* (*easy_strerror)(CURLcode code);
  CURLM* (*multi_init)();
  CURLMcode (*multi_setopt)(CURLM* multi, CURLMoption option, ...);
  CURLMcode (*multi_add_handle)(CURLM* multi, CURL* easy);
  CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* easy);
  CURLMcode (*multi_perform)(CURLM* multi, int* running);
  CURLMcode (*multi_poll)(CURLM* multi, struct curl_waitfd extra[], unsigned count, int timeoutMs,
                          int* ready);
  CURLMsg* (*multi_info_read)(CURLM* multi, int* queued);
  CURLMcode (*multi_cleanup)(CURLM* multi);
  const char* (*multi_strerror)(CURLMcode code);
};

// Opens libcurl and runs its global set-up, once per process; later calls
// return the same outcome. Call it on the main thread before any download
// thread exists.
Result<const CurlApi*> loadCurl();

}  // namespace quirel::images
