/*
 * Converts PNG bytes to the RGBA store of a Bitmap and back through libpng's simplified png_image
 * interface. Decoding reads the header first, sizes the bitmap from it and then has the pixels
 * converted into it; encoding checks the bitmap, leaves out an alpha channel that carries nothing
 * and writes in two passes. A libpng failure comes back as an Error holding libpng's own message.
 */
#include <png.h>

#include <algorithm>
#include <cstring>

#include "images/bitmap.h"

namespace quirel::images {

namespace {

Error pngError(const png_image& image, std::string_view what) {
  std::string message(what);
  if (image.message[0] != '\0') {
    message += ": ";
    message += image.message;
  }
  return Error{std::move(message)};
}

// Alpha sits at bytes 3, 7, 11 and so on. An empty store would count as opaque, so encodePng turns
// it away beforehand.
bool allOpaque(const Bitmap& bitmap) {
  for (size_t i = 3; i < bitmap.rgba.size(); i += 4) {
    if (bitmap.rgba[i] != 0xFF) return false;
  }
  return true;
}

}  // namespace

Result<Bitmap> decodePng(std::string_view bytes) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    return std::unexpected(pngError(image, "png"));
  }
  Bitmap bitmap;
  if (auto sized = allocateBitmap(bitmap, image.width, image.height); !sized) {
    // After a successful begin the image holds libpng state that finish_read would release, so
    // leaving before that call has to free it here.
    png_image_free(&image);
    return std::unexpected(sized.error());
  }
  // Must follow begin, which fills in the file's own format; finish_read converts from that to
  // four bytes a pixel.
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_finish_read(&image, nullptr, bitmap.rgba.data(), 0, nullptr)) {
    Error error = pngError(image, "png");
    png_image_free(&image);
    return std::unexpected(std::move(error));
  }
  return bitmap;
}

Result<std::string> encodePng(const Bitmap& bitmap) {
  if (bitmap.width == 0 || bitmap.height == 0 ||
      bitmap.rgba.size() != size_t{bitmap.width} * bitmap.height * 4) {
    return fail("png: bitmap has no pixels or a wrong size");
  }
  const bool opaque = allOpaque(bitmap);
  std::vector<uint8_t> rgb;
  const void* pixels = bitmap.rgba.data();
  if (opaque) {
    rgb.resize(size_t{bitmap.width} * bitmap.height * 3);
    for (size_t from = 0, to = 0; from < bitmap.rgba.size(); from += 4, to += 3) {
      std::copy_n(&bitmap.rgba[from], 3, &rgb[to]);
    }
    pixels = rgb.data();
  }

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = bitmap.width;
  image.height = bitmap.height;
  image.format = opaque ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
  // The first call has no buffer and only measures; the second fills a string of that size.
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(image, size, 0, pixels, 0, nullptr)) {
    return std::unexpected(pngError(image, "png"));
  }
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, nullptr)) {
    return std::unexpected(pngError(image, "png"));
  }
  out.resize(size);
  return out;
}

}  // namespace quirel::images
