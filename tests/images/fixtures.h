/*
 * Supplies the image tests with scratch space, test pictures and the means to read results back. A
 * bitmap from patternBitmap goes through one of the encoders, which either return the file's bytes
 * or write it to a path, and the tests compare what the code under test decodes with that same
 * bitmap. Pixels are RGBA, four bytes each, row by row from the top. Sandbox changes the working
 * directory and environment of the whole process, so tests that use it cannot run side by side in
 * one process.
 */
#pragma once

// Helpers shared by the image tests: scratch directories, small image files
// written with the real codec libraries, and Base64 decoding of data URIs.

#include <gif_lib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>
#include <webp/encode.h>

#include <jpeglib.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "images/bitmap.h"

namespace quirel::testing {

namespace fs = std::filesystem;

inline void writeBytes(const fs::path& path, std::string_view bytes) {
  // Lets tests name a file in a subdirectory that does not exist yet.
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as "", the same as an empty one.
inline std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file below a directory, as paths relative to it.
inline std::set<std::string> filesBelow(const fs::path& root) {
  std::set<std::string> names;
  // Subdirectories are listed as well as files, so an empty result means that the directory is
  // truly empty.
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    names.insert(fs::relative(entry.path(), root).string());
  }
  return names;
}

// A fresh directory that is also the working directory and TMPDIR while the
// object lives, with the proxy variables cleared so loopback requests go
// straight to the test server.
class Sandbox {
 public:
  Sandbox() {
    // Asks for the temporary directory while TMPDIR still has its old value. mkdtemp then replaces
    // the six X in place, which is why the pattern is a modifiable string.
    std::string pattern = (fs::temp_directory_path() / "images-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    fs::create_directories(work());
    fs::create_directories(temp());
    // Saved before the change, so the destructor can go back.
    previous_ = fs::current_path();
    fs::current_path(work());
    // Copied into a string at once, because the setenv that follows may invalidate the pointer
    // getenv returned.
    if (const char* tmp = std::getenv("TMPDIR")) previousTmp_ = tmp;
    ::setenv("TMPDIR", temp().c_str(), 1);
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
      ::unsetenv(name);
    }
  }
  ~Sandbox() {
    // Leaves the directory before it is deleted.
    fs::current_path(previous_);
    // An empty value stands for "was not set", so TMPDIR is removed and not set to "".
    if (previousTmp_.empty()) {
      ::unsetenv("TMPDIR");
    } else {
      ::setenv("TMPDIR", previousTmp_.c_str(), 1);
    }
    // The error_code overload keeps the destructor from throwing if something cannot be deleted.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  fs::path work() const { return root_ / "work"; }  // the working directory
  fs::path temp() const { return root_ / "tmp"; }   // where downloads may go

 private:
  fs::path root_;
  fs::path previous_;
  std::string previousTmp_;
};

// A w x h bitmap with a distinct colour per pixel and, optionally, alpha.
inline images::Bitmap patternBitmap(uint32_t w, uint32_t h, bool alpha = false) {
  images::Bitmap bitmap;
  bitmap.width = w;
  bitmap.height = h;
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      // The casts wrap at 256, so keep the sizes small. In a 5 x 4 pattern the last pixel (4, 3)
      // is 160, 180, 130, with alpha 255 - 210 = 45; alpha would wrap once x + y reaches 9.
      bitmap.rgba.push_back(static_cast<uint8_t>(x * 40));
      bitmap.rgba.push_back(static_cast<uint8_t>(y * 60));
      bitmap.rgba.push_back(static_cast<uint8_t>(200 - x * 10 - y * 10));
      bitmap.rgba.push_back(alpha ? static_cast<uint8_t>(255 - (x + y) * 30) : 255);
    }
  }
  return bitmap;
}

inline std::string pngBytes(const images::Bitmap& bitmap) {
  png_image image;
  // libpng requires the structure to be zeroed before its version is set.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = bitmap.width;
  image.height = bitmap.height;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // A macro that takes the structure itself and stores the needed size in `size`. The real write
  // below then fills a buffer of that length. A row stride of 0 means that rows follow each other
  // without gaps.
  png_image_write_get_memory_size(image, size, 0, bitmap.rgba.data(), 0, nullptr);
  std::string out(size, '\0');
  png_image_write_to_memory(&image, out.data(), &size, 0, bitmap.rgba.data(), 0, nullptr);
  // The write stores the number of bytes used back in `size`.
  out.resize(size);
  return out;
}

// An RGB (or RGBA with unassociated alpha) TIFF, one strip per row, with the
// given compression; a second page follows when asked for.
inline void writeTiff(const fs::path& path, const images::Bitmap& bitmap, uint16_t compression,
                      bool alpha = false, const images::Bitmap* secondPage = nullptr) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  if (!tiff) throw std::runtime_error("TIFFOpen failed");
  const images::Bitmap* pages[] = {&bitmap, secondPage};
  // Without a second page its pointer is null and the loop skips it.
  for (const images::Bitmap* page : pages) {
    if (!page) continue;
    const uint16_t samples = alpha ? 4 : 3;
    // The tags belong to one page, so they are set again for each.
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page->width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page->height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
    if (alpha) {
      // Marks the fourth sample as alpha that has not been multiplied into the colours, which is
      // how the bitmap holds it.
      const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
      TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    std::vector<uint8_t> row(size_t{page->width} * samples);
    for (uint32_t y = 0; y < page->height; ++y) {
      for (uint32_t x = 0; x < page->width; ++x) {
        for (uint16_t c = 0; c < samples; ++c) {
          // The source has four bytes per pixel and the row has `samples`, so without alpha the
          // fourth byte is left out. In a bitmap 5 wide, pixel (2, 1) starts at byte (5 + 2) * 4 =
          // 28.
          row[x * samples + c] = page->rgba[(size_t{y} * page->width + x) * 4 + c];
        }
      }
      TIFFWriteScanline(tiff, row.data(), y, 0);
    }
    // Closes the current page; the next loop pass then starts a new one.
    TIFFWriteDirectory(tiff);
  }
  TIFFClose(tiff);
}

inline std::string jpegBytes(const images::Bitmap& bitmap) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  // Must be in place before jpeg_create_compress, which reports its own errors through it.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // The library allocates the buffer and may replace it as it grows. Pointer and size are final
  // only after jpeg_finish_compress, and the caller frees the buffer.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = bitmap.width;
  info.image_height = bitmap.height;
  info.input_components = 4;
  // A libjpeg-turbo extension that accepts four-byte pixels; JPEG has no alpha, so the fourth byte
  // is dropped. It must be set before jpeg_set_defaults, which chooses the file's colour space
  // from it.
  info.in_color_space = JCS_EXT_RGBA;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  // jpeg_write_scanlines advances next_scanline, which ends the loop.
  while (info.next_scanline < info.image_height) {
    JSAMPROW row =
        const_cast<uint8_t*>(&bitmap.rgba[size_t{info.next_scanline} * bitmap.width * 4]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string out(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  return out;
}

// A GIF whose palette holds the pattern's colours exactly; palette entry 0 is
// transparent when asked for.
inline void writeGif(const fs::path& path, const images::Bitmap& bitmap, bool transparentFirst) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  if (!gif) throw std::runtime_error("EGifOpenFileName failed");
  std::vector<GifColorType> colours;
  std::vector<GifByteType> indices;
  // Colours enter the palette in order of first appearance, so the first pixel always gets entry
  // 0. An index is one byte, so the bitmap may hold at most 256 colours.
  for (size_t i = 0; i < bitmap.rgba.size(); i += 4) {
    GifColorType colour{bitmap.rgba[i], bitmap.rgba[i + 1], bitmap.rgba[i + 2]};
    size_t index = 0;
    while (index < colours.size() && std::memcmp(&colours[index], &colour, sizeof colour) != 0) {
      ++index;
    }
    if (index == colours.size()) colours.push_back(colour);
    indices.push_back(static_cast<GifByteType>(index));
  }
  // The palette size must be a power of two, so the list is filled up with black entries that no
  // pixel uses.
  colours.resize(256);
  ColorMapObject* map = GifMakeMapObject(256, colours.data());
  EGifPutScreenDesc(gif, static_cast<int>(bitmap.width), static_cast<int>(bitmap.height), 8, 0,
                    map);
  // A graphics control block applies to the image after it, so it has to be written before the
  // image descriptor.
  if (transparentFirst) {
    GraphicsControlBlock control{};
    control.TransparentColor = 0;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension);
  }
  EGifPutImageDesc(gif, 0, 0, static_cast<int>(bitmap.width), static_cast<int>(bitmap.height),
                   false, nullptr);
  for (uint32_t y = 0; y < bitmap.height; ++y) {
    // Expects exactly one image row per call, from the top down.
    EGifPutLine(gif, &indices[size_t{y} * bitmap.width], static_cast<int>(bitmap.width));
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
}

inline std::string webpLosslessBytes(const images::Bitmap& bitmap) {
  uint8_t* output = nullptr;
  // The fourth argument is the row stride in bytes, four per pixel.
  const size_t size = WebPEncodeLosslessRGBA(bitmap.rgba.data(), static_cast<int>(bitmap.width),
                                             static_cast<int>(bitmap.height),
                                             static_cast<int>(bitmap.width * 4), &output);
  std::string out(reinterpret_cast<char*>(output), size);
  // The encoder allocated the buffer, so it goes back through WebPFree once copied.
  WebPFree(output);
  return out;
}

// Appends the lowest byte first: putLe(out, 40, 4) gives 28 00 00 00 in hex. `bytes` may be at
// most 4, as a shift of 32 or more is undefined for this type.
inline void putLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A BMP with a 40-byte header: 24 or 32 bits per pixel (32 with its
// unused fourth byte), or 8 bits with a palette of the pattern's colours.
inline std::string bmpBytes(const images::Bitmap& bitmap, int bitsPerPixel, bool topDown = false) {
  std::vector<uint32_t> palette;
  std::string pixels;
  // Rounds each row up to a multiple of four bytes, as BMP demands. Three pixels at 24 bits are 72
  // bits: (72 + 31) / 32 = 3, times 4 is 12 bytes.
  const size_t stride = (size_t{bitmap.width} * bitsPerPixel + 31) / 32 * 4;
  for (uint32_t row = 0; row < bitmap.height; ++row) {
    // BMP rows normally run from the bottom up, so the first row stored is the image's last.
    const uint32_t y = topDown ? row : bitmap.height - 1 - row;
    std::string line;
    for (uint32_t x = 0; x < bitmap.width; ++x) {
      const uint8_t* p = &bitmap.rgba[(size_t{y} * bitmap.width + x) * 4];
      // Packed so that putLe writes blue, green, red. The top byte is zero, which also suits a
      // four-byte palette entry. Alpha is ignored.
      const uint32_t bgr = uint32_t{p[2]} | uint32_t{p[1]} << 8 | uint32_t{p[0]} << 16;
      if (bitsPerPixel == 8) {
        size_t index = 0;
        while (index < palette.size() && palette[index] != bgr) ++index;
        // The index is stored in one byte, so an 8-bit file needs a bitmap of at most 256 colours.
        if (index == palette.size()) palette.push_back(bgr);
        line += static_cast<char>(index);
      } else {
        putLe(line, bgr, 3);
        // Neither 0 nor 255, so a decoder that took it for alpha would give visibly wrong pixels.
        if (bitsPerPixel == 32) line += '\x7f';
      }
    }
    line.resize(stride, '\0');
    pixels += line;
  }
  const uint32_t paletteBytes = static_cast<uint32_t>(palette.size() * 4);
  // Pixels start after the 14-byte file header, the 40-byte info header and the palette. A 5 x 4
  // pattern at 8 bits has 20 colours, so 14 + 40 + 80 = 134.
  const uint32_t offset = 14 + 40 + paletteBytes;
  std::string out = "BM";
  putLe(out, offset + static_cast<uint32_t>(pixels.size()), 4);
  putLe(out, 0, 4);
  putLe(out, offset, 4);
  putLe(out, 40, 4);
  putLe(out, bitmap.width, 4);
  // A negative height marks rows stored from the top: 2 becomes FFFFFFFE in hex.
  putLe(out, topDown ? uint32_t(-int32_t(bitmap.height)) : bitmap.height, 4);
  putLe(out, 1, 2);
  putLe(out, static_cast<uint32_t>(bitsPerPixel), 2);
  putLe(out, 0, 4);  // no compression
  putLe(out, static_cast<uint32_t>(pixels.size()), 4);
  putLe(out, 2835, 4);
  putLe(out, 2835, 4);
  putLe(out, static_cast<uint32_t>(palette.size()), 4);
  putLe(out, 0, 4);
  for (uint32_t colour : palette) putLe(out, colour, 4);
  return out + pixels;
}

// Collects six bits per character and emits a byte as soon as eight are there. In "TQ==", T is 19
// and Q is 16: 19 * 64 + 16 = 1232, shifted right by 4 is 77, the letter M. The four bits left
// over are dropped.
inline std::string base64Decode(std::string_view text) {
  static const std::string alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t buffer = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    const size_t value = alphabet.find(c);
    // Line breaks and blanks are refused too, so the payload must be one unbroken run.
    if (value == std::string::npos) throw std::runtime_error("not Base64");
    // Old bits fall off the top of the unsigned buffer, which does no harm because only the latest
    // ones are read.
    buffer = (buffer << 6) | static_cast<uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  return out;
}

// The bytes behind a Base64 data URI with the given prefix ("" when the URI
// does not start with it).
inline std::string dataUriPayload(const std::string& uri, std::string_view prefix) {
  // An empty payload gives the same result, so a test that must tell the two apart checks the
  // prefix itself.
  if (!uri.starts_with(prefix)) return {};
  return base64Decode(std::string_view(uri).substr(prefix.size()));
}

}  // namespace quirel::testing
