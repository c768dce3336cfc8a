/*
 * Decodes the first image of a GIF held in memory into an RGBA bitmap, using giflib. decodeGif
 * hands giflib a Reader as its user data, and giflib pulls the input through readBytes, which
 * advances that Reader. Once DGifSlurp has read the whole file, paintFirstFrame maps the frame's
 * colour indices to pixels; later frames are ignored.
 */
#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "images/bitmap.h"

namespace quirel::images {

namespace {

struct Reader {
  std::string_view bytes;
  size_t offset = 0;
};

int readBytes(GifFileType* gif, GifByteType* into, int wanted) {
  auto* reader = static_cast<Reader*>(gif->UserData);
  // The offset never passes the end, so the subtraction can't wrap. With 10 bytes, offset 8 and 4
  // wanted, 2 are copied; the short count tells giflib the input has ended.
  const size_t count =
      std::min(static_cast<size_t>(std::max(wanted, 0)), reader->bytes.size() - reader->offset);
  std::memcpy(into, reader->bytes.data() + reader->offset, count);
  reader->offset += count;
  return static_cast<int>(count);
}

Error gifError(int code) {
  const char* text = GifErrorString(code);
  return Error{std::string("gif: ") + (text ? text : "decoding failed")};
}

// Paints the first frame onto a transparent canvas of the logical screen.
Result<Bitmap> paintFirstFrame(const GifFileType& gif) {
  const SavedImage& frame = gif.SavedImages[0];
  const GifImageDesc& desc = frame.ImageDesc;
  // A frame's own colour table takes precedence over the file's global one.
  const ColorMapObject* colors = desc.ColorMap ? desc.ColorMap : gif.SColorMap;
  if (!colors) return fail("gif: the first image has no colour table");
  // This is -1, which no index from 0 to 255 equals, so without a control block no pixel counts as
  // transparent.
  int transparent = NO_TRANSPARENT_COLOR;
  GraphicsControlBlock control;
  if (DGifSavedExtensionToGCB(const_cast<GifFileType*>(&gif), 0, &control) == GIF_OK) {
    transparent = control.TransparentColor;
  }

  // A zero screen size falls back to the frame's far edge: Left 10 and Width 20 give a canvas 30
  // wide.
  const int64_t canvasWidth = gif.SWidth > 0 ? gif.SWidth : desc.Left + desc.Width;
  const int64_t canvasHeight = gif.SHeight > 0 ? gif.SHeight : desc.Top + desc.Height;
  Bitmap bitmap;
  if (auto sized = allocateBitmap(bitmap, static_cast<uint64_t>(std::max<int64_t>(canvasWidth, 0)),
                                  static_cast<uint64_t>(std::max<int64_t>(canvasHeight, 0)));
      !sized) {
    return std::unexpected(sized.error());
  }
  for (int y = 0; y < desc.Height; ++y) {
    const int64_t canvasY = int64_t{desc.Top} + y;
    // The frame may reach beyond the screen; rows and columns outside it are dropped, as writing
    // them would overrun the bitmap.
    if (canvasY < 0 || canvasY >= canvasHeight) continue;
    for (int x = 0; x < desc.Width; ++x) {
      const int64_t canvasX = int64_t{desc.Left} + x;
      if (canvasX < 0 || canvasX >= canvasWidth) continue;
      const int index = frame.RasterBits[size_t(y) * size_t(desc.Width) + size_t(x)];
      // Skipped pixels keep what the canvas already holds. An index beyond the table would read
      // past its colours.
      if (index == transparent || index >= colors->ColorCount) continue;
      const GifColorType& colour = colors->Colors[index];
      uint8_t* pixel = &bitmap.rgba[(size_t(canvasY) * bitmap.width + size_t(canvasX)) * 4];
      pixel[0] = colour.Red;
      pixel[1] = colour.Green;
      pixel[2] = colour.Blue;
      pixel[3] = 255;
    }
  }
  return bitmap;
}

}  // namespace

Result<Bitmap> decodeGif(std::string_view bytes) {
  Reader reader{bytes, 0};
  int code = 0;
  GifFileType* gif = DGifOpen(&reader, readBytes, &code);
  if (!gif) return std::unexpected(gifError(code));
  Result<Bitmap> result = fail("gif: the file holds no image");
  if (DGifSlurp(gif) != GIF_OK) {
    // The error code lives in gif, so it must be read before DGifCloseFile frees it.
    result = std::unexpected(gifError(gif->Error));
  } else if (gif->ImageCount > 0 && gif->SavedImages[0].RasterBits) {
    result = paintFirstFrame(*gif);
  }
  DGifCloseFile(gif, &code);
  return result;
}

}  // namespace quirel::images
