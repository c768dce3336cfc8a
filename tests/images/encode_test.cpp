/*
 * Checks how image files become data URIs, and how the BMP decoder treats unusual headers. Each
 * fixture test writes small files into a sandbox that is also the working directory, passes their
 * bare names to encodeImage or inlineImage, and inspects the URI or the error together with the
 * captured log. Files without a TIFF name must keep their exact bytes, while TIFF-named ones are
 * recoded as PNG, so those are decoded again and compared pixel by pixel.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fixtures.h"
#include "images/bitmap.h"
#include "images/encode.h"
#include "log/log.h"

namespace quirel::images {
namespace {

using ::testing::HasSubstr;
using testing::Sandbox;
using ::testing::StartsWith;

constexpr std::string_view kPngUri = "data:image/png;base64,";

// The pixels of a converted TIFF-named file, decoded back from its data URI.
Bitmap pixelsOf(const std::string& uri) {
  auto bitmap = decodePng(testing::dataUriPayload(uri, kPngUri));
  // A failed decode gives an empty bitmap, so the caller's comparison of sizes or pixels fails
  // instead of the helper.
  return bitmap ? *bitmap : Bitmap{};
}

// Gives each test its own directory and log buffer, since GoogleTest builds a new fixture object
// for every test.
class Encode : public ::testing::Test {
 protected:
  void SetUp() override {
    // Failures are expected at debug level, so a higher threshold would leave `logged` without the
    // lines the failure test looks for.
    log::setupLogger("debug");
    log::captureForTesting(&logged);
  }
  // Runs before the members are destroyed, so the logger lets go of `logged` while it still
  // exists.
  void TearDown() override { log::resetForTesting(); }

  // Returns the bare name, which resolves because the sandbox made work() the current directory.
  // That lets a call be nested inside encodeImage.
  std::string file(const std::string& name, std::string_view bytes) {
    testing::writeBytes(sandbox.work() / name, bytes);
    return name;
  }

  Sandbox sandbox;
  std::string logged;
};

TEST_F(Encode, OtherFilesAreEmbeddedByteForByteUnderTheirMimeType) {
  const std::string html = "<html><body>404 page not found</body></html>\n";
  struct Case {
    std::string name, bytes, prefix;
  };
  // The name decides the type, not the content: an HTML page called .png stays image/png, and the
  // extension is matched without regard to case. The last entry gives its length explicitly
  // because its first byte is NUL.
  const Case cases[] = {
      {"empty.png", "", "data:image/png;base64,"},
      {"error-page.png", html, "data:image/png;base64,"},
      {"photo.JPG", "\xff\xd8 not really", "data:image/jpeg;base64,"},
      {"photo.heic", "heic", "data:application/octet-stream;base64,"},
      {"chart", "no extension", "data:application/octet-stream;base64,"},
      {"logo.svg", "<svg/>", "data:image/svg+xml;base64,"},
      {"bytes.bin", std::string("\0\1\2\xff", 4), "data:application/octet-stream;base64,"},
  };
  for (const Case& c : cases) {
    auto uri = encodeImage(file(c.name, c.bytes));
    ASSERT_TRUE(uri) << c.name << ": " << uri.error().message;
    EXPECT_THAT(*uri, StartsWith(c.prefix)) << c.name;
    EXPECT_EQ(testing::dataUriPayload(*uri, c.prefix), c.bytes) << c.name;
  }
  // The loop checks prefix and payload separately; this pins the whole URI of an empty file, which
  // is the prefix and nothing more.
  EXPECT_EQ(*encodeImage(file("empty.png", "")), "data:image/png;base64,");
  EXPECT_EQ(logged, "");
}

TEST_F(Encode, TiffNamedFilesAreDecodedByContentAndEmbeddedAsPng) {
  const Bitmap pattern = testing::patternBitmap(5, 4);
  const Bitmap translucent = testing::patternBitmap(5, 4, true);
  testing::writeTiff(sandbox.work() / "plain.tif", pattern, COMPRESSION_NONE);
  testing::writeTiff(sandbox.work() / "lzw.TIFF", pattern, COMPRESSION_LZW);
  testing::writeTiff(sandbox.work() / "alpha.tiff", translucent, COMPRESSION_LZW, true);
  // The second page is 2 x 2, so choosing it over the first would show in the size as well as the
  // pixels.
  const Bitmap other = testing::patternBitmap(2, 2);
  testing::writeTiff(sandbox.work() / "pages.tif", pattern, COMPRESSION_NONE, false, &other);
  file("png-inside.tif", testing::pngBytes(translucent));
  file("bmp24-inside.tif", testing::bmpBytes(pattern, 24));
  // Written top-down with 0x7f in each fourth byte. The wanted pattern has alpha 255, so the
  // decoder must ignore that byte.
  file("bmp32-inside.tif", testing::bmpBytes(pattern, 32, true));
  file("bmp8-inside.tif", testing::bmpBytes(pattern, 8));
  file("webp-inside.tiff", testing::webpLosslessBytes(translucent));
  testing::writeGif(sandbox.work() / "gif-inside.tif", pattern, false);

  struct Case {
    std::string name;
    // A reference, so the bitmaps must outlive the table; both are declared before it.
    const Bitmap& want;
  };
  const Case exact[] = {
      {"plain.tif", pattern},
      {"lzw.TIFF", pattern},
      {"pages.tif", pattern},
      {"alpha.tiff", translucent},
      {"png-inside.tif", translucent},
      {"bmp24-inside.tif", pattern},
      {"bmp32-inside.tif", pattern},
      {"bmp8-inside.tif", pattern},
      {"webp-inside.tiff", translucent},
      {"gif-inside.tif", pattern},
  };
  for (const Case& c : exact) {
    auto uri = encodeImage(c.name);
    ASSERT_TRUE(uri) << c.name << ": " << uri.error().message;
    const Bitmap got = pixelsOf(*uri);
    EXPECT_EQ(got.width, c.want.width) << c.name;
    EXPECT_EQ(got.height, c.want.height) << c.name;
    if (c.name == "alpha.tiff") {
      // Colour goes through premultiplication and back: allow rounding.
      ASSERT_EQ(got.rgba.size(), c.want.rgba.size());
      // The sizes are asserted first because the loop indexes both buffers by the length of one.
      for (size_t i = 0; i < got.rgba.size(); ++i) {
        EXPECT_NEAR(got.rgba[i], c.want.rgba[i], 2) << c.name << " byte " << i;
      }
    } else {
      EXPECT_EQ(got.rgba, c.want.rgba) << c.name;
    }
  }
}

TEST_F(Encode, JpegInsideATiffNameDecodesToClosePixels) {
  Bitmap pattern;  // smooth, so that lossy compression stays close
  pattern.width = pattern.height = 16;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // The largest value is 15 * 16 = 240, so the gradients never wrap and have no hard edge.
      pattern.rgba.insert(pattern.rgba.end(), {uint8_t(x * 16), uint8_t(y * 16), 128, 255});
    }
  }
  file("scan.tif", testing::jpegBytes(pattern));
  auto uri = encodeImage("scan.tif");
  ASSERT_TRUE(uri) << uri.error().message;
  const Bitmap got = pixelsOf(*uri);
  ASSERT_EQ(got.rgba.size(), pattern.rgba.size());
  int worst = 0;
  for (size_t i = 0; i < got.rgba.size(); ++i) {
    worst = std::max(worst, std::abs(int(got.rgba[i]) - int(pattern.rgba[i])));
  }
  // Bounds the worst single channel, not an average, so one badly wrong pixel is enough to fail.
  EXPECT_LT(worst, 40);
}

TEST_F(Encode, GifTransparencyComesThroughAsAlpha) {
  const Bitmap pattern = testing::patternBitmap(3, 3);
  testing::writeGif(sandbox.work() / "clear.tif", pattern, true);
  auto uri = encodeImage("clear.tif");
  ASSERT_TRUE(uri) << uri.error().message;
  const Bitmap got = pixelsOf(*uri);
  // 3 x 3 pixels of four bytes; asserted because the next lines index into them.
  ASSERT_EQ(got.rgba.size(), 36u);
  EXPECT_EQ(got.rgba[3], 0) << "palette entry 0 is the first pixel's colour";
  // Byte 7 is the second pixel's alpha. Its colour (40, 0, 190) has another palette entry, so it
  // stays opaque.
  EXPECT_EQ(got.rgba[7], 255);
}

TEST_F(Encode, FailuresAreLoggedAtDebugLevelAndReturned) {
  file("notes.tif", "plain text, no image");
  // Carries the PNG signature, so it is recognised as PNG and fails inside that decoder, whereas
  // notes.tif matches no format at all.
  file("broken.tif", std::string("\x89PNG\r\n\x1a\n", 8) + "truncated");
  struct Case {
    std::string path, message, error;
  };
  const Case cases[] = {
      {"missing.png", "failed to read image", "open missing.png: no such file or directory"},
      {"missing.tif", "failed to open image", "open missing.tif: no such file or directory"},
      {"notes.tif", "failed to decode image", "unknown image format"},
      {"broken.tif", "failed to decode image", "png"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that the StartsWith check below sees this case's line and not an
    // earlier one.
    logged.clear();
    auto uri = encodeImage(c.path);
    ASSERT_FALSE(uri) << c.path;
    EXPECT_THAT(uri.error().message, HasSubstr(c.error)) << c.path;
    EXPECT_THAT(logged, HasSubstr(c.message)) << c.path;
    EXPECT_THAT(logged, StartsWith("? ")) << "debug level: " << logged;
    EXPECT_THAT(logged, HasSubstr(uri.error().message)) << logged;
  }
  logged.clear();
  // inlineImage is a separate entry point, so its handling of an absent file is checked too.
  auto svg = inlineImage("missing.svg");
  ASSERT_FALSE(svg);
  EXPECT_THAT(logged, HasSubstr("failed to open image"));
}

TEST_F(Encode, SvgTextIsAValidAddressInsideADoubleQuotedAttribute) {
  file("plan.svg",
       "<svg xmlns=\"http://www.w3.org/2000/svg\">\n\t<rect\r\nwidth=\"10\" fill=\"#ff0000\"/>"
       "<text title=\"it's 100%\">&lt;a&gt; &amp; é</text></svg>");
  auto uri = inlineImage("plan.svg");
  ASSERT_TRUE(uri) << uri.error().message;
  // A bare double quote would end the attribute, "#" would start a fragment and "%" an escape, so
  // they become %22, %23 and %25. Line breaks and tabs are escaped as well, and é becomes its two
  // UTF-8 bytes, %C3%A9. The apostrophe stays as it is.
  EXPECT_EQ(*uri,
            "data:image/svg+xml;charset=utf-8,%3Csvg%20xmlns=%22http://www.w3.org/2000/"
            "svg%22%3E%0A%09%3Crect"
            "%0D%0Awidth=%2210%22%20fill=%22%23ff0000%22/%3E%3Ctext%20title=%22it's%20100%25%22%3E"
            "&lt;a&gt;%20&amp;%20%C3%A9%3C/text%3E%3C/svg%3E");
}

TEST(Bmp, VariantsAndRefusals) {
  const Bitmap pattern = testing::patternBitmap(3, 2);
  // The header stores a negative height here; the decoder must return the same row order as for a
  // bottom-up file.
  auto topDown = decodeBmp(testing::bmpBytes(pattern, 24, true));
  ASSERT_TRUE(topDown) << topDown.error().message;
  EXPECT_EQ(topDown->rgba, pattern.rgba);

  std::string rle = testing::bmpBytes(pattern, 8);
  // Offset 30 is the 14-byte file header plus 16 bytes of size, width, height, planes and bit
  // depth.
  rle[30] = 1;  // compression: 8-bit run-length
  auto refused = decodeBmp(rle);
  ASSERT_FALSE(refused);
  EXPECT_THAT(refused.error().message, HasSubstr("compression 1"));

  std::string truncated = testing::bmpBytes(pattern, 24);
  // Each row holds 9 colour bytes and 3 of padding. Cutting 4 therefore removes the padding and
  // one byte of the last pixel, so real data is lacking.
  truncated.resize(truncated.size() - 4);
  EXPECT_FALSE(decodeBmp(truncated));

  std::string huge = testing::bmpBytes(pattern, 24);
  // Bytes 18 to 21 hold the width, lowest byte first, so this makes it 0x7FFFFFFF. The decoder has
  // to refuse it, as the file holds only two short rows.
  huge[18] = '\xff';
  huge[19] = '\xff';
  huge[20] = '\xff';
  huge[21] = '\x7f';
  EXPECT_FALSE(decodeBmp(huge));
}

}  // namespace
}  // namespace quirel::images
