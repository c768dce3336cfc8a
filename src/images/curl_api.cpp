/*
 * Opens libcurl at run time and fills a table of function pointers that callers use in place of
 * linked symbols. The table is handed out only after every name was bound and the global set-up
 * succeeded.
 */
#include "images/curl_api.h"

#include <string>

#include "common/shared_library.h"

namespace quirel::images {

namespace {

Result<const CurlApi*> openCurl() {
  Result<void*> library = openSharedLibrary("libcurl.so.4", "the HTTP library");
  if (!library) return std::unexpected(library.error());
  // Static, because the returned pointer is used long after this call ends.
  static CurlApi api;
  std::string missing;
  auto bind = [&](auto& function, const char* name) {
    bindFunction(*library, function, name, missing);
  };
  bind(api.global_init, "curl_global_init");
  bind(api.easy_init, "curl_easy_init");
  bind(api.easy_setopt, "curl_easy_setopt");
  bind(api.easy_getinfo, "curl_easy_getinfo");
  bind(api.easy_cleanup, "curl_easy_cleanup");
  bind(api.easy_strerror, "curl_easy_strerror");
  bind(api.multi_init, "curl_multi_init");
  bind(api.multi_setopt, "curl_multi_setopt");
  bind(api.multi_add_handle, "curl_multi_add_handle");
  bind(api.multi_remove_handle, "curl_multi_remove_handle");
  bind(api.multi_perform, "curl_multi_perform");
  bind(api.multi_poll, "curl_multi_poll");
  bind(api.multi_info_read, "curl_multi_info_read");
  bind(api.multi_cleanup, "curl_multi_cleanup");
  bind(api.multi_strerror, "curl_multi_strerror");
  // Must come before the first call through the table, since an unbound pointer cannot be called.
  if (!missing.empty()) {
    return fail("the HTTP library is too old: it lacks " + missing);
  }
  if (api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    return fail("the HTTP library could not be set up");
  }
  return &api;
}

}  // namespace

Result<const CurlApi*> loadCurl() {
  // Initialised once even if threads arrive together; a failure is kept too and not retried.
  static const Result<const CurlApi*> loaded = openCurl();
  return loaded;
}

}  // namespace quirel::images
