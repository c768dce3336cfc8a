#include "epub/archive.h"

#include <zip.h>

#include <memory>

namespace quirel::epub {

namespace {

// One fixed time for every entry keeps two runs over the same input byte
// for byte equal; 2000-01-01, as ZIP dates begin in 1980.
constexpr time_t kEntryTime = 946684800;

struct SourceFree {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using SourceHandle = std::unique_ptr<zip_source_t, SourceFree>;

std::string zipMessage(zip_error_t& error) {
  std::string message = zip_error_strerror(&error);
  zip_error_fini(&error);
  return message;
}

Status addEntry(zip_t* archive, const ArchiveEntry& entry) {
  zip_source_t* data = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
  if (data == nullptr) return fail(zip_strerror(archive));
  const zip_int64_t index =
      zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  if (index < 0) {
    zip_source_free(data);
    return fail(zip_strerror(archive));
  }
  const zip_int32_t method = entry.compressed ? ZIP_CM_DEFLATE : ZIP_CM_STORE;
  if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), method, 9) != 0) {
    return fail(zip_strerror(archive));
  }
  zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), kEntryTime, 0);
  return {};
}

Result<std::string> readAll(zip_source_t* source) {
  if (zip_source_open(source) != 0) return fail(zip_error_strerror(zip_source_error(source)));
  std::string bytes;
  char buffer[1 << 16];
  zip_int64_t got = 0;
  while ((got = zip_source_read(source, buffer, sizeof buffer)) > 0) {
    bytes.append(buffer, static_cast<size_t>(got));
  }
  zip_source_close(source);
  if (got < 0) return fail(zip_error_strerror(zip_source_error(source)));
  return bytes;
}

}  // namespace

Result<std::string> zipArchive(const std::vector<ArchiveEntry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  SourceHandle memory(zip_source_buffer_create(nullptr, 0, 0, &error));
  if (!memory) return fail("cannot make the archive: " + zipMessage(error));
  // The archive is closed before the buffer is read, so the buffer must
  // outlive it.
  zip_source_keep(memory.get());
  zip_t* archive = zip_open_from_source(memory.get(), ZIP_TRUNCATE, &error);
  if (archive == nullptr) return fail("cannot make the archive: " + zipMessage(error));
  for (const ArchiveEntry& entry : entries) {
    if (Status added = addEntry(archive, entry); !added) {
      const std::string message = "cannot add " + entry.name + ": " + added.error().message;
      zip_discard(archive);
      return fail(message);
    }
  }
  if (zip_close(archive) != 0) {
    const std::string message = zip_strerror(archive);
    zip_discard(archive);
    return fail("cannot write the archive: " + message);
  }
  return readAll(memory.get());
}

}  // namespace quirel::epub
