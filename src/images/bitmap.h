#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"

namespace quirel::images {

// A decoded image: 8-bit red, green, blue and straight (not premultiplied)
// alpha per pixel, rows top to bottom without padding.
struct Bitmap {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;
};

// Decoded bitmaps are held whole; this bounds one at 1 GiB, and keeps the
// byte count of any accepted size inside size_t.
inline constexpr uint64_t kMaxPixels = uint64_t{1} << 28;

// Sizes the bitmap's pixel store, or says why the dimensions are unusable.
Status allocateBitmap(Bitmap& bitmap, uint64_t width, uint64_t height);

// Decodes the first image of PNG, JPEG, GIF, BMP, TIFF or WebP bytes; the
// format is recognised by the leading bytes alone.
Result<Bitmap> decodeImage(std::string_view bytes);

// PNG at the encoder's default compression; the alpha channel is left out
// when every pixel is opaque.
Result<std::string> encodePng(const Bitmap& bitmap);

// One decoder per format, given bytes already recognised as that format.
Result<Bitmap> decodePng(std::string_view bytes);
Result<Bitmap> decodeJpeg(std::string_view bytes);
Result<Bitmap> decodeGif(std::string_view bytes);
Result<Bitmap> decodeBmp(std::string_view bytes);
Result<Bitmap> decodeTiff(std::string_view bytes);
Result<Bitmap> decodeWebp(std::string_view bytes);

}  // namespace quirel::images
