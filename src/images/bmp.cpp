#include <array>
#include <bit>

#include "images/bitmap.h"

namespace quirel::images {

// Uncompressed BMP: 1-, 4- and 8-bit palette images, 24-bit, and 16- or
// 32-bit with either the default layout or explicit channel masks. Run-length
// and embedded JPEG/PNG variants are rare in the wild and refused.
namespace {

constexpr uint32_t kCompressionRgb = 0;
constexpr uint32_t kCompressionBitfields = 3;
constexpr uint32_t kCompressionAlphaBitfields = 6;

uint32_t le16(std::string_view b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8;
}
uint32_t le32(std::string_view b, size_t at) {
  return le16(b, at) | le16(b, at + 2) << 16;
}

// A channel given by a bit mask, scaled to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t maximum = 0;

  Channel() = default;
  explicit Channel(uint32_t m) : mask(m) {
    if (mask == 0) return;
    shift = std::countr_zero(mask);
    maximum = mask >> shift;
  }
  uint8_t read(uint32_t value, uint8_t absent) const {
    if (mask == 0) return absent;
    return static_cast<uint8_t>(((value & mask) >> shift) * 255 / maximum);
  }
};

Error bmpError(std::string_view what) {
  return Error{"bmp: " + std::string(what)};
}

}  // namespace

Result<Bitmap> decodeBmp(std::string_view bytes) {
  if (bytes.size() < 26) return std::unexpected(bmpError("file too short"));
  const uint32_t pixelOffset = le32(bytes, 10);
  const uint32_t headerSize = le32(bytes, 14);
  if (headerSize != 12 && headerSize < 40) return std::unexpected(bmpError("unknown header"));
  if (bytes.size() < 14 + uint64_t{headerSize}) return std::unexpected(bmpError("file too short"));

  int64_t width, height;
  uint32_t bitsPerPixel, compression = kCompressionRgb, paletteSize = 0;
  size_t paletteEntry = 4;
  if (headerSize == 12) {
    width = le16(bytes, 18);
    height = le16(bytes, 20);
    bitsPerPixel = le16(bytes, 24);
    paletteEntry = 3;
  } else {
    width = static_cast<int32_t>(le32(bytes, 18));
    height = static_cast<int32_t>(le32(bytes, 22));
    bitsPerPixel = le16(bytes, 28);
    compression = le32(bytes, 30);
    paletteSize = le32(bytes, 46);
  }
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0) return std::unexpected(bmpError("image has no pixels"));

  // Channel masks live inside the longer headers, or right after the short one.
  std::array<Channel, 4> channels{};  // red, green, blue, alpha
  if (compression == kCompressionBitfields || compression == kCompressionAlphaBitfields) {
    const bool alphaMask = compression == kCompressionAlphaBitfields || headerSize >= 56;
    const size_t masks = 14 + 40;
    if (bytes.size() < masks + (alphaMask ? 16 : 12)) {
      return std::unexpected(bmpError("file too short"));
    }
    for (size_t i = 0; i < (alphaMask ? 4u : 3u); ++i)
      channels[i] = Channel(le32(bytes, masks + 4 * i));
    if (bitsPerPixel != 16 && bitsPerPixel != 32) {
      return std::unexpected(bmpError("channel masks need 16 or 32 bits per pixel"));
    }
  } else if (compression != kCompressionRgb) {
    return std::unexpected(
        bmpError("compression " + std::to_string(compression) + " is not supported"));
  } else if (bitsPerPixel == 16) {
    channels = {Channel(0x7C00), Channel(0x03E0), Channel(0x001F), Channel()};
  } else if (bitsPerPixel == 32) {
    channels = {Channel(0x00FF0000), Channel(0x0000FF00), Channel(0x000000FF), Channel()};
  }
  if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 &&
      bitsPerPixel != 24 && bitsPerPixel != 32) {
    return std::unexpected(
        bmpError(std::to_string(bitsPerPixel) + " bits per pixel is not supported"));
  }

  std::vector<std::array<uint8_t, 3>> palette;
  if (bitsPerPixel <= 8) {
    const uint32_t colours =
        paletteSize == 0 || paletteSize > (1u << bitsPerPixel) ? (1u << bitsPerPixel) : paletteSize;
    const size_t start = 14 + size_t{headerSize} +
                         (compression == kCompressionBitfields && headerSize == 40 ? 12 : 0);
    for (uint32_t i = 0; i < colours; ++i) {
      const size_t at = start + i * paletteEntry;
      if (at + 3 > bytes.size()) break;
      palette.push_back({uint8_t(bytes[at + 2]), uint8_t(bytes[at + 1]), uint8_t(bytes[at])});
    }
    if (palette.empty()) return std::unexpected(bmpError("palette missing"));
  }

  Bitmap bitmap;
  if (auto sized = allocateBitmap(bitmap, uint64_t(width), uint64_t(height)); !sized) {
    return std::unexpected(sized.error());
  }
  const uint64_t stride = (uint64_t(width) * bitsPerPixel + 31) / 32 * 4;
  if (pixelOffset > bytes.size() || bytes.size() - pixelOffset < stride * uint64_t(height)) {
    return std::unexpected(bmpError("pixel data truncated"));
  }

  for (uint32_t row = 0; row < bitmap.height; ++row) {
    const uint32_t y = topDown ? row : bitmap.height - 1 - row;
    const size_t source = pixelOffset + size_t(stride) * row;
    uint8_t* out = &bitmap.rgba[size_t(y) * bitmap.width * 4];
    for (uint32_t x = 0; x < bitmap.width; ++x, out += 4) {
      if (bitsPerPixel <= 8) {
        const size_t bit = size_t(x) * bitsPerPixel;
        const uint8_t packed = uint8_t(bytes[source + bit / 8]);
        const unsigned index =
            (packed >> (8 - bitsPerPixel - bit % 8)) & ((1u << bitsPerPixel) - 1);
        const auto& colour = palette[index < palette.size() ? index : 0];
        out[0] = colour[0];
        out[1] = colour[1];
        out[2] = colour[2];
        out[3] = 255;
      } else if (bitsPerPixel == 24) {
        const size_t at = source + size_t(x) * 3;
        out[0] = uint8_t(bytes[at + 2]);
        out[1] = uint8_t(bytes[at + 1]);
        out[2] = uint8_t(bytes[at]);
        out[3] = 255;
      } else {
        const uint32_t value = bitsPerPixel == 16 ? le16(bytes, source + size_t(x) * 2)
                                                  : le32(bytes, source + size_t(x) * 4);
        for (int c = 0; c < 4; ++c) out[c] = channels[c].read(value, 255);
      }
    }
  }
  // Some writers declare an alpha mask and leave it zero everywhere; such an
  // image is meant to be opaque, not invisible.
  if (channels[3].mask != 0) {
    bool anyAlpha = false;
    for (size_t i = 3; i < bitmap.rgba.size() && !anyAlpha; i += 4) anyAlpha = bitmap.rgba[i] != 0;
    if (!anyAlpha) {
      for (size_t i = 3; i < bitmap.rgba.size(); i += 4) bitmap.rgba[i] = 255;
    }
  }
  return bitmap;
}

}  // namespace quirel::images
