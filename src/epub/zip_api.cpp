/*
 * Loads libzip at run time and fills a table of function pointers through which callers reach it.
 * loadZip keeps the outcome of a single openZip, so a failed load is not tried again in the same
 * process.
 */
#include "epub/zip_api.h"

#include <string>

#include "common/shared_library.h"

namespace quirel::epub {

namespace {

Result<const ZipApi*> openZip() {
  Result<void*> library = openSharedLibrary("libzip.so.4", "the archive library");
  if (!library) return std::unexpected(library.error());
  // Static because callers keep the returned pointer after this function ends.
  static ZipApi api;
  std::string missing;
  auto bind = [&](auto& function, const char* name) {
    bindFunction(*library, function, name, missing);
  };
  bind(api.error_init, "zip_error_init");
  bind(api.error_fini, "zip_error_fini");
  bind(api.error_strerror, "zip_error_strerror");
  bind(api.source_buffer_create, "zip_source_buffer_create");
  bind(api.source_buffer, "zip_source_buffer");
  bind(api.source_keep, "zip_source_keep");
  bind(api.source_free, "zip_source_free");
  bind(api.source_open, "zip_source_open");
  bind(api.source_read, "zip_source_read");
  bind(api.source_close, "zip_source_close");
  bind(api.source_error, "zip_source_error");
  bind(api.open_from_source, "zip_open_from_source");
  bind(api.file_add, "zip_file_add");
  bind(api.set_file_compression, "zip_set_file_compression");
  bind(api.file_set_mtime, "zip_file_set_mtime");
  bind(api.strerror, "zip_strerror");
  bind(api.close, "zip_close");
  bind(api.discard, "zip_discard");
  // Tested once after the last bind, so a table with gaps is never handed out.
  if (!missing.empty()) return fail("the archive library is too old: it lacks " + missing);
  return &api;
}

}  // namespace

Result<const ZipApi*> loadZip() {
  // Initialization of a local static is thread-safe, so concurrent first callers wait for one
  // load.
  static const Result<const ZipApi*> loaded = openZip();
  return loaded;
}

}  // namespace quirel::epub
