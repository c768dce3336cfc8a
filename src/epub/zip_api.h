#pragma once

#include <zip.h>

#include "common/error.h"

namespace quirel::epub {

// The libzip functions the archive uses. libzip and the libraries it pulls
// in (TLS for encryption, bzip2) would cost every process start, so they
// are opened only when an e-book is written.
struct ZipApi {
  void (*error_init)(zip_error_t*);
  void (*error_fini)(zip_error_t*);
  const char* (*error_strerror)(zip_error_t*);
  zip_source_t* (*source_buffer_create)(const void*, zip_uint64_t, int, zip_error_t*);
  zip_source_t* (*source_buffer)(zip_t*, const void*, zip_uint64_t, int);
  void (*source_keep)(zip_source_t*);
  void (*source_free)(zip_source_t*);
  int (*source_open)(zip_source_t*);
  zip_int64_t (*source_read)(zip_source_t*, void*, zip_uint64_t);
  int (*source_close)(zip_source_t*);
  zip_error_t* (*source_error)(zip_source_t*);
  zip_t* (*open_from_source)(zip_source_t*, int, zip_error_t*);
  zip_int64_t (*file_add)(zip_t*, const char*, zip_source_t*, zip_flags_t);
  int (*set_file_compression)(zip_t*, zip_uint64_t, zip_int32_t, zip_uint32_t);
  int (*file_set_mtime)(zip_t*, zip_uint64_t, time_t, zip_flags_t);
  const char* (*strerror)(zip_t*);
  int (*close)(zip_t*);
  void (*discard)(zip_t*);
};

// Opens libzip once per process; later calls return the same outcome.
Result<const ZipApi*> loadZip();

}  // namespace quirel::epub
