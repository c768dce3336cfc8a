/*
 * Builds a ZIP archive in memory with libzip, called through a table of functions that is loaded
 * on first need. A growable buffer source stands in for the output file: entries are registered on
 * the archive, closing it writes them into the buffer, and the buffer is then read back as a
 * string. Failures come back as errors with libzip's own message.
 */
#include "epub/archive.h"

#include <memory>

#include "epub/zip_api.h"

namespace quirel::epub {

namespace {

// One fixed time for every entry keeps two runs over the same input byte
// for byte equal; 2000-01-01, as ZIP dates begin in 1980.
constexpr time_t kEntryTime = 946684800;

// Carries the function table, because the library's free function is known only at run time.
struct SourceFree {
  const ZipApi* zip;
  void operator()(zip_source_t* source) const { zip->source_free(source); }
};
using SourceHandle = std::unique_ptr<zip_source_t, SourceFree>;

// The message is copied before error_fini, which may free the text it points to.
std::string zipMessage(const ZipApi& zip, zip_error_t& error) {
  std::string message = zip.error_strerror(&error);
  zip.error_fini(&error);
  return message;
}

Status addEntry(const ZipApi& zip, zip_t* archive, const ArchiveEntry& entry) {
  // The final 0 tells libzip not to free the bytes. It does not copy them either, so the entry
  // must stay alive until the archive is closed.
  zip_source_t* data = zip.source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
  if (data == nullptr) return fail(zip.strerror(archive));
  const zip_int64_t index =
      zip.file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  // Only a successful file_add takes over the source; after a failure it still has to be freed
  // here.
  if (index < 0) {
    zip.source_free(data);
    return fail(zip.strerror(archive));
  }
  const zip_int32_t method = entry.compressed ? ZIP_CM_DEFLATE : ZIP_CM_STORE;
  if (zip.set_file_compression(archive, static_cast<zip_uint64_t>(index), method, 9) != 0) {
    return fail(zip.strerror(archive));
  }
  zip.file_set_mtime(archive, static_cast<zip_uint64_t>(index), kEntryTime, 0);
  return {};
}

Result<std::string> readAll(const ZipApi& zip, zip_source_t* source) {
  if (zip.source_open(source) != 0) return fail(zip.error_strerror(zip.source_error(source)));
  std::string bytes;
  char buffer[1 << 16];
  zip_int64_t got = 0;
  // Ends on 0 at the end of the data or on a negative value for an error, which is told apart
  // after closing.
  while ((got = zip.source_read(source, buffer, sizeof buffer)) > 0) {
    bytes.append(buffer, static_cast<size_t>(got));
  }
  zip.source_close(source);
  if (got < 0) return fail(zip.error_strerror(zip.source_error(source)));
  return bytes;
}

}  // namespace

Result<std::string> zipArchive(const std::vector<ArchiveEntry>& entries) {
  Result<const ZipApi*> loaded = loadZip();
  if (!loaded) return std::unexpected(loaded.error());
  const ZipApi& zip = **loaded;
  zip_error_t error;
  zip.error_init(&error);
  SourceHandle memory(zip.source_buffer_create(nullptr, 0, 0, &error), SourceFree{&zip});
  if (!memory) return fail("cannot make the archive: " + zipMessage(zip, error));
  // The archive is closed before the buffer is read, so the buffer must
  // outlive it.
  zip.source_keep(memory.get());
  zip_t* archive = zip.open_from_source(memory.get(), ZIP_TRUNCATE, &error);
  if (archive == nullptr) return fail("cannot make the archive: " + zipMessage(zip, error));
  for (const ArchiveEntry& entry : entries) {
    if (Status added = addEntry(zip, archive, entry); !added) {
      const std::string message = "cannot add " + entry.name + ": " + added.error().message;
      zip.discard(archive);
      return fail(message);
    }
  }
  // The entries' data is read and compressed here. A failed close leaves the archive open, so it
  // must be discarded, and its message copied first.
  if (zip.close(archive) != 0) {
    const std::string message = zip.strerror(archive);
    zip.discard(archive);
    return fail("cannot write the archive: " + message);
  }
  return readAll(zip, memory.get());
}

}  // namespace quirel::epub
