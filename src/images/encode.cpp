/*
 * Builds data URIs from local image files. Files named as TIFF go through a bitmap to PNG, others
 * are base64-encoded unchanged, and SVG text is percent-encoded instead. The results are whole
 * strings in memory.
 */
#include "images/encode.h"

#include <cctype>

#include "common/base64.h"
#include "common/file.h"
#include "images/bitmap.h"
#include "images/mime.h"
#include "log/log.h"

namespace quirel::images {

namespace {

std::unexpected<Error> loggedFailure(std::string_view message, Error error) {
  log::debug(message, {{"err", error}});
  return std::unexpected(std::move(error));
}

Result<std::string> convertTiffToPng(const std::string& localPath) {
  auto bytes = readFile(localPath);
  if (!bytes) return loggedFailure("failed to open image", std::move(bytes.error()));
  auto bitmap = decodeImage(*bytes);
  if (!bitmap) return loggedFailure("failed to decode image", std::move(bitmap.error()));
  // The bitmap owns its pixels, so the file's bytes are released before the PNG is built, which
  // lowers peak memory.
  bytes->clear();
  bytes->shrink_to_fit();
  auto png = encodePng(*bitmap);
  if (!png) return loggedFailure("failed to encode image as png", std::move(png.error()));
  return "data:image/png;base64," + base64Encode(*png);
}

}  // namespace

Result<std::string> encodeImage(const std::string& localPath) {
  const std::string extension = lowerExtension(localPath);
  if (extension == ".tif" || extension == ".tiff") return convertTiffToPng(localPath);

  auto bytes = readFile(localPath);
  if (!bytes) return loggedFailure("failed to read image", std::move(bytes.error()));
  const std::string_view mime = mimeTypeForExtension(extension);
  std::string uri;
  // 5 and 8 are the lengths of "data:" and ";base64,". Base64 writes 4 characters for each started
  // group of 3 bytes: 5 bytes give (5 + 2) / 3 * 4 = 8.
  uri.reserve(5 + mime.size() + 8 + (bytes->size() + 2) / 3 * 4);
  uri += "data:";
  uri += mime;
  uri += ";base64,";
  uri += base64Encode(*bytes);
  return uri;
}

Result<std::string> inlineImage(const std::string& localPath) {
  auto text = readFile(localPath);
  if (!text) return loggedFailure("failed to open image", std::move(text.error()));
  std::string uri = "data:image/svg+xml;charset=utf-8,";
  // A quarter extra is only a guess at the escapes; the string still grows if there are more.
  uri.reserve(uri.size() + text->size() + text->size() / 4);
  // Only what may stand in an address as it is stays; everything else,
  // blanks, angle brackets and bytes of other scripts included, is
  // percent-encoded, so the page's checker and every browser read it alike.
  static constexpr char kHex[] = "0123456789ABCDEF";
  // "%" and "#" are left out on purpose: one would read as the start of an escape, the other would
  // begin a fragment.
  static constexpr std::string_view kSafe = "-._~!$&'()*+,;=:@/?";
  for (char byte : *text) {
    // Bytes from 0x80 up may be negative as char, which neither isalnum nor the kHex index can
    // take.
    const auto c = static_cast<unsigned char>(byte);
    if (std::isalnum(c) || kSafe.find(byte) != std::string_view::npos) {
      uri += byte;
    } else {
      uri += '%';
      // The high half comes first: "<" is 0x3C and becomes %3C.
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

}  // namespace quirel::images
