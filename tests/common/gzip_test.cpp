/*
 * Compresses inputs in one call and piece by piece, then unpacks them with the gunzip test helper
 * and compares the bytes with what went in.
 */
#include "common/gzip.h"

#include <gtest/gtest.h>

#include <string>

#include "gunzip.h"

namespace quirel {
namespace {

TEST(Gzip, RoundTripsAndRepeatsItself) {
  std::string text;
  for (int i = 0; text.size() < 300000; ++i) text += "function f" + std::to_string(i) + "(){}\n";
  std::string binary;
  for (int i = 0; i < 70000; ++i) binary += static_cast<char>((i * 7919) >> 3);
  for (const std::string& input : {std::string(), std::string("a"), text, binary}) {
    auto packed = gzipCompress(input);
    ASSERT_TRUE(packed) << packed.error().message;
    // A gzip member with no file name (flag byte 3) and no time stamp (bytes 4 to 7).
    ASSERT_GE(packed->size(), 18u);
    // The 18 bytes required above are gzip's 10-byte header plus its 8-byte trailer; this prefix
    // is the magic number, method 8 for deflate and empty flags.
    EXPECT_EQ(packed->substr(0, 4), std::string("\x1f\x8b\x08\x00", 4));
    EXPECT_EQ(packed->substr(4, 4), std::string(4, '\0'));
    EXPECT_EQ(test_support::gunzip(*packed), input);
    EXPECT_EQ(*gzipCompress(input), *packed);
  }
  EXPECT_LT(gzipCompress(text)->size(), text.size() / 4);
}

TEST(Gzip, WrittenInPiecesReadsAsTheWhole) {
  std::string whole;
  auto writer = GzipWriter::open();
  ASSERT_TRUE(writer);
  for (int i = 0; i < 5000; ++i) {
    const std::string piece = "[" + std::to_string(i) + ",\"passage\"]" + std::string(i % 97, 'x');
    whole += piece;
    ASSERT_TRUE(writer->write(piece));
    // An empty piece must be accepted and add nothing to the unpacked text.
    ASSERT_TRUE(writer->write(""));
  }
  auto packed = writer->finish();
  ASSERT_TRUE(packed) << packed.error().message;
  EXPECT_EQ(test_support::gunzip(*packed), whole);
  // finish() ends the writer for good: a later write and a second finish both have to fail.
  EXPECT_FALSE(writer->write("more"));
  EXPECT_FALSE(writer->finish());
}

}  // namespace
}  // namespace quirel
