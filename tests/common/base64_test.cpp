/*
 * Checks that decoding undoes encoding, with or without padding, and that malformed text gives
 * nullopt instead of bytes.
 */
#include "common/base64.h"

#include <gtest/gtest.h>

namespace quirel {
namespace {

TEST(Base64, DecodeUndoesEncodeForEveryTailLength) {
  // The explicit length of 10 keeps the leading NUL byte, which would otherwise end the literal at
  // once.
  const std::string bytes("\x00\xff\x10quirel\x80", 10);
  for (size_t length = 0; length <= bytes.size(); ++length) {
    const std::string part = bytes.substr(0, length);
    std::string encoded = base64Encode(part);
    EXPECT_EQ(base64Decode(encoded), part) << encoded;
    while (!encoded.empty() && encoded.back() == '=') encoded.pop_back();
    EXPECT_EQ(base64Decode(encoded), part) << "without padding: " << encoded;
  }
}

TEST(Base64, DecodeRefusesWhatIsNotBase64) {
  for (std::string_view text : {"QUJD\n", "QU-D", "QUJDR", "Q"}) {
    EXPECT_EQ(base64Decode(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace quirel
