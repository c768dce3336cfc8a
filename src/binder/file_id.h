#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

namespace quirel::binder {

// A file as the system knows it, whatever the spelling of its path and
// whatever links lead to it.
struct FileId {
  dev_t device;
  ino_t inode;
  bool operator==(const FileId&) const = default;
};

inline std::optional<FileId> fileIdOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

}  // namespace quirel::binder
