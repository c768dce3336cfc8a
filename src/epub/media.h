#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quirel::epub {

// A file the chapters show, under its path inside the book's folder.
struct MediaFile {
  std::string path;  // "images/image-1.png"
  std::string mediaType;
  std::string bytes;
};

// The images of a book, each stored once however often it is shown: two
// uses of the same bytes share one file.
class MediaStore {
 public:
  // The path of the image a data URI holds, stored now or earlier; nothing
  // when the URI does not decode or its type is none an e-reader must show.
  std::optional<std::string> add(std::string_view dataUri);
  const std::deque<MediaFile>& files() const { return files_; }

 private:
  std::deque<MediaFile> files_;  // a deque keeps the bytes the index points into in place
  std::unordered_map<std::string_view, size_t> byBytes_;
};

struct DataUri {
  std::string mediaType;
  std::string bytes;
};

// The type and decoded bytes of a "data:" URI, in base64 or percent-encoded.
std::optional<DataUri> decodeDataUri(std::string_view uri);

}  // namespace quirel::epub
