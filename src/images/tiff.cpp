/*
 * Decodes a TIFF held in memory into straight, top-down RGBA. decodeTiff puts a Source on its
 * stack and hands it to libtiff as both the client handle and the error handler's data, so the
 * callbacks share its read position and first error. libtiff's packed words land in the bitmap's
 * own store and are rewritten there pixel by pixel. The Source has to outlive the TIFF handle, and
 * its error text is still readable after TIFFClose.
 */
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "images/bitmap.h"

namespace quirel::images {

namespace {

// libtiff reads through these callbacks from the bytes in memory.
struct Source {
  std::string_view bytes;
  toff_t offset = 0;
  std::string firstError;
};

// Copies what is left when less than wanted remains: with 10 bytes and offset 8, a request for 4
// returns 2. At or past the end it returns 0, which also keeps the subtraction below from
// wrapping.
tmsize_t readSource(thandle_t handle, void* into, tmsize_t wanted) {
  auto* source = static_cast<Source*>(handle);
  if (wanted <= 0 || source->offset >= source->bytes.size()) return 0;
  const size_t count = std::min(static_cast<size_t>(wanted), source->bytes.size() - source->offset);
  std::memcpy(into, source->bytes.data() + source->offset, count);
  source->offset += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t refuseWrite(thandle_t, void*, tmsize_t) {
  return -1;
}

// SEEK_SET leaves the base at 0. The new offset may lie past the end; readSource then delivers
// nothing.
toff_t seekSource(thandle_t handle, toff_t offset, int whence) {
  auto* source = static_cast<Source*>(handle);
  toff_t base = 0;
  if (whence == SEEK_CUR) base = source->offset;
  if (whence == SEEK_END) base = source->bytes.size();
  source->offset = base + offset;
  return source->offset;
}

int closeSource(thandle_t) {
  return 0;
}
toff_t sourceSize(thandle_t handle) {
  return static_cast<Source*>(handle)->bytes.size();
}

// Offers the bytes as a ready-made mapping, so libtiff can read them without copying. The
// const_cast serves the callback's signature; the file is opened with "r".
int mapSource(thandle_t handle, void** base, toff_t* size) {
  auto* source = static_cast<Source*>(handle);
  *base = const_cast<char*>(source->bytes.data());
  *size = source->bytes.size();
  return 1;
}
void unmapSource(thandle_t, void*, toff_t) {}

// Keeps the first error for the caller instead of printing it.
int keepError(TIFF*, void* userData, const char* module, const char* format, va_list args) {
  auto* source = static_cast<Source*>(userData);
  if (source->firstError.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    source->firstError = std::string(module ? module : "tiff") + ": " + text;
  }
  // Nonzero tells libtiff the message is dealt with, so its global handler does not print it as
  // well.
  return 1;
}
int dropWarning(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

Error tiffError(const Source& source, std::string_view fallback) {
  return Error{"tiff: " + (source.firstError.empty() ? std::string(fallback) : source.firstError)};
}

}  // namespace

Result<Bitmap> decodeTiff(std::string_view bytes) {
  Source source{bytes, 0, {}};
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return fail("tiff: out of memory");
  TIFFOpenOptionsSetErrorHandlerExtR(options, keepError, &source);
  TIFFOpenOptionsSetWarningHandlerExtR(options, dropWarning, &source);
  TIFF* tiff = TIFFClientOpenExt("image", "r", &source, readSource, refuseWrite, seekSource,
                                 closeSource, sourceSize, mapSource, unmapSource, options);
  TIFFOpenOptionsFree(options);
  if (!tiff) return std::unexpected(tiffError(source, "cannot open"));

  // A missing tag leaves its zero in place, and allocateBitmap gets to judge the size before
  // anything is read.
  uint32_t width = 0, height = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  Bitmap bitmap;
  if (auto sized = allocateBitmap(bitmap, width, height); !sized) {
    TIFFClose(tiff);
    return std::unexpected(sized.error());
  }
  // Packed ABGR words; read into the pixel store itself, then unpacked in place.
  auto* raster = reinterpret_cast<uint32_t*>(bitmap.rgba.data());
  // Top-left orientation puts the top row first, where libtiff's default would start at the
  // bottom. The final 0 asks it to carry on after errors where it can.
  const int read = TIFFReadRGBAImageOriented(tiff, width, height, raster, ORIENTATION_TOPLEFT, 0);
  TIFFClose(tiff);
  if (!read) return std::unexpected(tiffError(source, "cannot read the image"));

  for (size_t i = 0; i < size_t{width} * height; ++i) {
    // The word is copied before its four bytes are overwritten, and no other pixel's bytes are
    // touched, so unpacking in place loses nothing. The TIFFGet macros make the result independent
    // of the machine's byte order.
    const uint32_t packed = raster[i];
    uint8_t* pixel = &bitmap.rgba[i * 4];
    const unsigned alpha = TIFFGetA(packed);
    unsigned channel[3] = {TIFFGetR(packed), TIFFGetG(packed), TIFFGetB(packed)};
    // The RGBA interface hands out premultiplied colour; PNG wants it straight.
    if (alpha != 0 && alpha != 255) {
      // Adding alpha / 2 rounds to nearest: colour 64 at alpha 128 gives (16320 + 64) / 128 = 128.
      // The cap handles colour above alpha: 200 at alpha 100 gives 510, stored as 255. Alpha 0 is
      // excluded because it would divide by zero.
      for (unsigned& c : channel) c = std::min(255u, (c * 255 + alpha / 2) / alpha);
    }
    pixel[0] = static_cast<uint8_t>(channel[0]);
    pixel[1] = static_cast<uint8_t>(channel[1]);
    pixel[2] = static_cast<uint8_t>(channel[2]);
    pixel[3] = static_cast<uint8_t>(alpha);
  }
  return bitmap;
}

}  // namespace quirel::images
