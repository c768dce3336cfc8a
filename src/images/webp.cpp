#include <webp/decode.h>

#include <cstring>

#include "images/bitmap.h"

namespace quirel::images {

// Still images only: an animated file's frames need the demuxer, and
// WebPDecode refuses them with an error rather than guessing.
Result<Bitmap> decodeWebp(std::string_view bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(data, bytes.size(), &features) != VP8_STATUS_OK) {
    return fail("webp: invalid header");
  }
  if (features.has_animation) return fail("webp: animated images are not supported");
  Bitmap bitmap;
  if (auto sized = allocateBitmap(bitmap, static_cast<uint64_t>(features.width),
                                  static_cast<uint64_t>(features.height));
      !sized) {
    return std::unexpected(sized.error());
  }
  const size_t stride = size_t{bitmap.width} * 4;
  if (!WebPDecodeRGBAInto(data, bytes.size(), bitmap.rgba.data(), bitmap.rgba.size(),
                          static_cast<int>(stride))) {
    return fail("webp: corrupt image data");
  }
  return bitmap;
}

}  // namespace quirel::images
