#pragma once

#include <zip.h>

#include <map>
#include <string>
#include <vector>

namespace quirel::e2e {

// An e-book's entries by name, in the archive's order, read back with the
// archive library; empty when the file is no archive.
struct EpubArchive {
  std::vector<std::string> names;
  std::map<std::string, std::string> files;
  std::map<std::string, int> methods;  // compression of each entry
};

inline EpubArchive readEpub(const std::string& path) {
  EpubArchive book;
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) return book;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t stat;
    zip_stat_index(archive, index, 0, &stat);
    std::string bytes(stat.size, '\0');
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    zip_fread(file, bytes.data(), stat.size);
    zip_fclose(file);
    book.names.push_back(stat.name);
    book.methods[stat.name] = stat.comp_method;
    book.files[stat.name] = std::move(bytes);
  }
  zip_discard(archive);
  return book;
}

}  // namespace quirel::e2e
