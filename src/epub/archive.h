#pragma once

#include <string>
#include <vector>

#include "common/error.h"

namespace quirel::epub {

// One file of an archive under its path inside it.
struct ArchiveEntry {
  std::string name;
  std::string bytes;
  bool compressed = true;  // false: stored as it is
};

// The ZIP archive of the entries, in their order, built in memory. An
// e-book's first entry is its "mimetype", stored uncompressed, so that
// readers can recognise the file from its first bytes.
Result<std::string> zipArchive(const std::vector<ArchiveEntry>& entries);

}  // namespace quirel::epub
