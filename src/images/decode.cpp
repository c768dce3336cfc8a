/*
 * Picks a decoder by comparing leading bytes with known signatures, and gives the decoders a
 * shared way to size their pixel store.
 */
#include <cstring>

#include "images/bitmap.h"

namespace quirel::images {

namespace {

bool hasPrefix(std::string_view bytes, size_t offset, std::string_view expected) {
  return bytes.size() >= offset + expected.size() &&
         bytes.compare(offset, expected.size(), expected) == 0;
}

}  // namespace

Status allocateBitmap(Bitmap& bitmap, uint64_t width, uint64_t height) {
  if (width == 0 || height == 0) return fail("image has no pixels");
  // Each side is tested before the product, which then stays at or below 2^56 and cannot wrap.
  if (width > kMaxPixels || height > kMaxPixels || width * height > kMaxPixels) {
    return fail("image of " + std::to_string(width) + "x" + std::to_string(height) +
                " pixels is too large");
  }
  bitmap.width = static_cast<uint32_t>(width);
  bitmap.height = static_cast<uint32_t>(height);
  bitmap.rgba.assign(static_cast<size_t>(width * height * 4), 0);
  return {};
}

Result<Bitmap> decodeImage(std::string_view bytes) {
  using namespace std::string_view_literals;
  // The sv suffix keeps zero bytes in a signature; as a plain C string, "\0\0\0\0" would have
  // length 0 and match anything.
  if (hasPrefix(bytes, 0, "\x89PNG\r\n\x1a\n"sv)) return decodePng(bytes);
  if (hasPrefix(bytes, 0, "\xff\xd8"sv)) return decodeJpeg(bytes);
  // Skips the byte at offset 4, so GIF87a and GIF89a both match.
  if (hasPrefix(bytes, 0, "GIF8"sv) && hasPrefix(bytes, 5, "a"sv)) return decodeGif(bytes);
  if (hasPrefix(bytes, 0, "BM"sv) && hasPrefix(bytes, 6, "\0\0\0\0"sv)) return decodeBmp(bytes);
  if (hasPrefix(bytes, 0, "II\x2a\0"sv) || hasPrefix(bytes, 0, "MM\0\x2a"sv)) {
    return decodeTiff(bytes);
  }
  if (hasPrefix(bytes, 0, "RIFF"sv) && hasPrefix(bytes, 8, "WEBPVP8"sv)) return decodeWebp(bytes);
  return fail("unknown image format");
}

}  // namespace quirel::images
