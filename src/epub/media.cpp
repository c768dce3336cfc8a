/*
 * Turns the data URIs of a book's images into files of the book. MediaStore::add decodes the URI,
 * turns down types outside the table, and returns the path of a file with the same bytes if there
 * is one, else of a new file.
 */
#include "epub/media.h"

#include <array>

#include "common/base64.h"
#include "common/uri.h"

namespace quirel::epub {

namespace {

struct ImageType {
  std::string_view mediaType;
  std::string_view extension;
};

// The image types every EPUB 3 reader must show; anything else would need a
// fallback the page never had.
constexpr std::array<ImageType, 4> kImageTypes = {{
    {"image/png", "png"},
    {"image/jpeg", "jpg"},
    {"image/gif", "gif"},
    {"image/svg+xml", "svg"},
}};

}  // namespace

std::optional<DataUri> decodeDataUri(std::string_view uri) {
  constexpr std::string_view kScheme = "data:";
  if (!uri.starts_with(kScheme)) return std::nullopt;
  uri.remove_prefix(kScheme.size());
  const size_t comma = uri.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  std::string_view header = uri.substr(0, comma);
  const std::string_view payload = uri.substr(comma + 1);
  constexpr std::string_view kBase64 = ";base64";
  const bool base64 = header.ends_with(kBase64);
  if (base64) header.remove_suffix(kBase64.size());
  DataUri decoded;
  // Parameters are dropped: "image/svg+xml;charset=utf-8;base64" loses its ending first, then
  // everything from the next semicolon, leaving "image/svg+xml".
  decoded.mediaType = std::string(header.substr(0, header.find(';')));
  if (!base64) {
    decoded.bytes = percentDecoded(payload);
    return decoded;
  }
  std::optional<std::string> bytes = base64Decode(payload);
  if (!bytes) return std::nullopt;
  decoded.bytes = std::move(*bytes);
  return decoded;
}

std::optional<std::string> MediaStore::add(std::string_view dataUri) {
  std::optional<DataUri> image = decodeDataUri(dataUri);
  if (!image) return std::nullopt;
  const ImageType* type = nullptr;
  for (const ImageType& known : kImageTypes) {
    if (known.mediaType == image->mediaType) type = &known;
  }
  if (type == nullptr) return std::nullopt;
  if (auto stored = byBytes_.find(image->bytes); stored != byBytes_.end()) {
    return files_[stored->second].path;
  }
  // The number counts files of all types together, so a PNG followed by an SVG gives "image-1.png"
  // and "image-2.svg".
  const std::string path =
      "images/image-" + std::to_string(files_.size() + 1) + "." + std::string(type->extension);
  files_.push_back(MediaFile{path, image->mediaType, std::move(image->bytes)});
  // The key is a view into the stored file's bytes, so it can be made only after they have moved
  // into files_.
  byBytes_.emplace(files_.back().bytes, files_.size() - 1);
  return path;
}

}  // namespace quirel::epub
