/*
 * Decodes a BMP held in memory into top-down RGBA. The header is read and checked first, together
 * with the channel masks, then the palette for depths up to 8 bits; the bitmap is sized next, and
 * the pixel data is measured against the file before a row is read. The row reader does no bounds
 * checks of its own, so it relies on that order. Each failure comes back as an error prefixed with
 * "bmp: ".
 */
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

// Does no bounds check: the caller must know that the byte at `at + 1` exists, or `at + 3` for
// le32.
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
  // A mask of 0x03E0 gives shift 5 and maximum 31. A zero mask returns early and keeps maximum 0,
  // which read() must not divide by.
  explicit Channel(uint32_t m) : mask(m) {
    if (mask == 0) return;
    shift = std::countr_zero(mask);
    maximum = mask >> shift;
  }
  uint8_t read(uint32_t value, uint8_t absent) const {
    if (mask == 0) return absent;
    // Scales the field so that its largest value becomes 255: with a maximum of 31, a field of 16
    // gives 16 * 255 / 31 = 131.
    return static_cast<uint8_t>(((value & mask) >> shift) * 255 / maximum);
  }
};

Error bmpError(std::string_view what) {
  return Error{"bmp: " + std::string(what)};
}

struct BmpHeader {
  uint32_t pixelOffset = 0;
  uint32_t headerSize = 0;
  // Wider than the 32-bit fields in the file, so that even the most negative height can be
  // negated.
  int64_t width = 0;
  int64_t height = 0;
  bool topDown = false;
  uint32_t bitsPerPixel = 0;
  uint32_t compression = kCompressionRgb;
  uint32_t paletteSize = 0;
  size_t paletteEntry = 4;
  std::array<Channel, 4> channels{};  // red, green, blue, alpha
};

// Channel masks live inside the longer headers, or right after the short one.
Status readChannels(std::string_view bytes, BmpHeader& h) {
  if (h.compression == kCompressionBitfields || h.compression == kCompressionAlphaBitfields) {
    const bool alphaMask = h.compression == kCompressionAlphaBitfields || h.headerSize >= 56;
    // Offset 54 serves both cases: the masks either follow a 40-byte header or are the next fields
    // of a longer one.
    const size_t masks = 14 + 40;
    if (bytes.size() < masks + (alphaMask ? 16 : 12))
      return std::unexpected(bmpError("file too short"));
    for (size_t i = 0; i < (alphaMask ? 4u : 3u); ++i)
      h.channels[i] = Channel(le32(bytes, masks + 4 * i));
    if (h.bitsPerPixel != 16 && h.bitsPerPixel != 32) {
      return std::unexpected(bmpError("channel masks need 16 or 32 bits per pixel"));
    }
  } else if (h.compression != kCompressionRgb) {
    return std::unexpected(
        bmpError("compression " + std::to_string(h.compression) + " is not supported"));
  } else if (h.bitsPerPixel == 16) {
    // Five bits per colour. The empty fourth channel has no mask, so alpha reads as 255 and the
    // top bit is ignored.
    h.channels = {Channel(0x7C00), Channel(0x03E0), Channel(0x001F), Channel()};
  } else if (h.bitsPerPixel == 32) {
    h.channels = {Channel(0x00FF0000), Channel(0x0000FF00), Channel(0x000000FF), Channel()};
  }
  return {};
}

Result<BmpHeader> readHeader(std::string_view bytes) {
  // 26 bytes are the 14-byte file header plus the shortest, 12-byte header, enough for every read
  // up to the branch below.
  if (bytes.size() < 26) return std::unexpected(bmpError("file too short"));
  BmpHeader h;
  h.pixelOffset = le32(bytes, 10);
  h.headerSize = le32(bytes, 14);
  if (h.headerSize != 12 && h.headerSize < 40) return std::unexpected(bmpError("unknown header"));
  // Added in 64 bits, because a header size near the 32-bit limit would wrap to a small sum and
  // pass. Once this holds, a long header reaches at least byte 54, which covers the fields read
  // below.
  if (bytes.size() < 14 + uint64_t{h.headerSize})
    return std::unexpected(bmpError("file too short"));
  if (h.headerSize == 12) {
    h.width = le16(bytes, 18);
    h.height = le16(bytes, 20);
    h.bitsPerPixel = le16(bytes, 24);
    h.paletteEntry = 3;
  } else {
    // The cast to a signed type comes before the widening; without it a negative height would turn
    // into a huge positive one.
    h.width = static_cast<int32_t>(le32(bytes, 18));
    h.height = static_cast<int32_t>(le32(bytes, 22));
    h.bitsPerPixel = le16(bytes, 28);
    h.compression = le32(bytes, 30);
    h.paletteSize = le32(bytes, 46);
  }
  // A negative height marks rows stored top to bottom. A height of zero passes here and is refused
  // by allocateBitmap.
  h.topDown = h.height < 0;
  if (h.topDown) h.height = -h.height;
  if (h.width <= 0) return std::unexpected(bmpError("image has no pixels"));
  if (auto channels = readChannels(bytes, h); !channels) return std::unexpected(channels.error());
  const uint32_t bits = h.bitsPerPixel;
  // Refusing other depths, zero included, leaves 1, 4 and 8 as the only ones that reach the
  // palette code, where whole pixels fit in a byte.
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    return std::unexpected(bmpError(std::to_string(bits) + " bits per pixel is not supported"));
  }
  return h;
}

using Palette = std::vector<std::array<uint8_t, 3>>;

Result<Palette> readPalette(std::string_view bytes, const BmpHeader& h) {
  Palette palette;
  const uint32_t most = 1u << h.bitsPerPixel;
  // Zero stands for a full palette, and a larger count than the depth can index is cut down: at 4
  // bits, both 0 and 300 give 16.
  const uint32_t colours = h.paletteSize == 0 || h.paletteSize > most ? most : h.paletteSize;
  const size_t start = 14 + size_t{h.headerSize} +
                       (h.compression == kCompressionBitfields && h.headerSize == 40 ? 12 : 0);
  for (uint32_t i = 0; i < colours; ++i) {
    const size_t at = start + i * h.paletteEntry;
    // A palette cut off by the end of the file keeps the entries read so far; only an empty one is
    // an error.
    if (at + 3 > bytes.size()) break;
    // The file stores blue, green, red; the palette holds red first.
    palette.push_back({uint8_t(bytes[at + 2]), uint8_t(bytes[at + 1]), uint8_t(bytes[at])});
  }
  if (palette.empty()) return std::unexpected(bmpError("palette missing"));
  return palette;
}

// One row of pixels from the file, starting at source, into RGBA.
void readRow(std::string_view bytes, size_t source, const BmpHeader& h, const Palette& palette,
             uint32_t width, uint8_t* out) {
  const uint32_t bits = h.bitsPerPixel;
  for (uint32_t x = 0; x < width; ++x, out += 4) {
    if (bits <= 8) {
      const size_t bit = size_t(x) * bits;
      const uint8_t packed = uint8_t(bytes[source + bit / 8]);
      // The leftmost pixel sits in the highest bits. At 4 bits, x = 1 starts at bit 4, so the
      // shift is 8 - 4 - 4 = 0 and the low half of the byte is taken.
      const unsigned index = (packed >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
      // An index beyond a short palette falls back to the first entry, which exists because
      // readPalette refuses an empty one.
      const auto& colour = palette[index < palette.size() ? index : 0];
      out[0] = colour[0];
      out[1] = colour[1];
      out[2] = colour[2];
      out[3] = 255;
    } else if (bits == 24) {
      const size_t at = source + size_t(x) * 3;
      out[0] = uint8_t(bytes[at + 2]);
      out[1] = uint8_t(bytes[at + 1]);
      out[2] = uint8_t(bytes[at]);
      out[3] = 255;
    } else {
      const uint32_t value =
          bits == 16 ? le16(bytes, source + size_t(x) * 2) : le32(bytes, source + size_t(x) * 4);
      for (int c = 0; c < 4; ++c) out[c] = h.channels[c].read(value, 255);
    }
  }
}

// Some writers declare an alpha mask and leave it zero everywhere; such an
// image is meant to be opaque, not invisible.
void opaqueWhenAlphaUnused(Bitmap& bitmap) {
  for (size_t i = 3; i < bitmap.rgba.size(); i += 4) {
    if (bitmap.rgba[i] != 0) return;
  }
  for (size_t i = 3; i < bitmap.rgba.size(); i += 4) bitmap.rgba[i] = 255;
}

}  // namespace

Result<Bitmap> decodeBmp(std::string_view bytes) {
  auto header = readHeader(bytes);
  if (!header) return std::unexpected(header.error());
  const BmpHeader& h = *header;
  Palette palette;
  if (h.bitsPerPixel <= 8) {
    auto read = readPalette(bytes, h);
    if (!read) return std::unexpected(read.error());
    palette = std::move(*read);
  }

  Bitmap bitmap;
  if (auto sized = allocateBitmap(bitmap, uint64_t(h.width), uint64_t(h.height)); !sized) {
    return std::unexpected(sized.error());
  }
  // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits are 72 bits, and (72 + 31) / 32
  // * 4 gives 12 bytes.
  const uint64_t stride = (uint64_t(h.width) * h.bitsPerPixel + 31) / 32 * 4;
  // The offset is tested first so that the subtraction cannot wrap. allocateBitmap has already
  // bounded both sides, which keeps the product within 64 bits.
  if (h.pixelOffset > bytes.size() || bytes.size() - h.pixelOffset < stride * uint64_t(h.height)) {
    return std::unexpected(bmpError("pixel data truncated"));
  }
  for (uint32_t row = 0; row < bitmap.height; ++row) {
    // In a bottom-up file, row 0 is the lowest line of the image and lands at height - 1.
    const uint32_t y = h.topDown ? row : bitmap.height - 1 - row;
    const size_t source = h.pixelOffset + size_t(stride) * row;
    readRow(bytes, source, h, palette, bitmap.width, &bitmap.rgba[size_t(y) * bitmap.width * 4]);
  }
  if (h.channels[3].mask != 0) opaqueWhenAlphaUnused(bitmap);
  return bitmap;
}

}  // namespace quirel::images
