#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "images/bitmap.h"

namespace quirel::images {

namespace {

// libjpeg reports fatal errors through a callback that must not return; it
// jumps back to the decoding function with the library's message kept.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void onFatalError(j_common_ptr info) {
  auto* manager = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, manager->message);
  std::longjmp(manager->jump, 1);
}

void ignoreMessage(j_common_ptr) {}

// Adobe writes CMYK inverted; that is what nearly every CMYK JPEG holds.
void cmykToRgba(Bitmap& bitmap, bool inverted) {
  for (size_t i = 0; i < bitmap.rgba.size(); i += 4) {
    unsigned c = bitmap.rgba[i], m = bitmap.rgba[i + 1], y = bitmap.rgba[i + 2],
             k = bitmap.rgba[i + 3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    bitmap.rgba[i] = static_cast<uint8_t>(c * k / 255);
    bitmap.rgba[i + 1] = static_cast<uint8_t>(m * k / 255);
    bitmap.rgba[i + 2] = static_cast<uint8_t>(y * k / 255);
    bitmap.rgba[i + 3] = 255;
  }
}

// Everything between setjmp and a possible longjmp happens here, with no
// object whose destructor a jump could skip; the bitmap belongs to the caller.
bool decodeInto(jpeg_decompress_struct& info, std::string_view bytes, Bitmap& bitmap,
                Status& sizeError) {
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  sizeError = allocateBitmap(bitmap, info.output_width, info.output_height);
  if (!sizeError) return false;
  const size_t stride = size_t{bitmap.width} * 4;
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = bitmap.rgba.data() + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  if (cmyk) cmykToRgba(bitmap, info.saw_Adobe_marker);
  return true;
}

}  // namespace

Result<Bitmap> decodeJpeg(std::string_view bytes) {
  jpeg_decompress_struct info;
  ErrorManager errors;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = onFatalError;
  errors.base.output_message = ignoreMessage;
  errors.message[0] = '\0';
  Bitmap bitmap;
  Status sizeError;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return fail(std::string("jpeg: ") + errors.message);
  }
  jpeg_create_decompress(&info);
  const bool decoded = decodeInto(info, bytes, bitmap, sizeError);
  jpeg_destroy_decompress(&info);
  if (!decoded) return std::unexpected(sizeError.error());
  return bitmap;
}

}  // namespace quirel::images
