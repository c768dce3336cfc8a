// The one UTF-8 decoder: every malformed form yields U+FFFD for one byte, so
// callers always make progress and can tell it from a U+FFFD in the text.

#include "common/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace quirel::utf8 {
namespace {

struct DecodeCase {
  const char* name;
  std::string text;
  char32_t codePoint;
  size_t length;
};

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, FirstAndLastCodePoint) {
  const DecodeCase& c = GetParam();
  const Decoded first = decode(c.text, 0);
  EXPECT_EQ(first.codePoint, c.codePoint);
  EXPECT_EQ(first.length, c.length);
  // Read backwards from the end, a whole sequence decodes the same; a
  // malformed one is a single replaced byte again.
  const Decoded last = decodeBefore(c.text, c.text.size());
  EXPECT_EQ(last.codePoint, c.codePoint);
  EXPECT_EQ(last.length, c.text.size() == c.length ? c.length : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Utf8, DecodeTest,
    testing::Values(DecodeCase{"ascii", "a", U'a', 1}, DecodeCase{"two_bytes", "\xC3\xA9", 0xE9, 2},
                    DecodeCase{"three_bytes", "\xE2\x80\x94", 0x2014, 3},
                    DecodeCase{"four_bytes", "\xF0\x9F\x98\x80", 0x1F600, 4},
                    DecodeCase{"replacement_written", "\xEF\xBF\xBD", 0xFFFD, 3},
                    DecodeCase{"overlong", "\xC0\xAF", 0xFFFD, 1},
                    DecodeCase{"surrogate", "\xED\xA0\x80", 0xFFFD, 1},
                    DecodeCase{"past_last_code_point", "\xF4\x90\x80\x80", 0xFFFD, 1},
                    DecodeCase{"truncated", "\xE2\x80", 0xFFFD, 1},
                    DecodeCase{"lone_continuation", "\x80", 0xFFFD, 1},
                    DecodeCase{"bad_lead", "\xFF", 0xFFFD, 1}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

TEST(Utf8, MalformedIsNotAWrittenReplacement) {
  EXPECT_TRUE(isMalformed(decode("\xFF", 0)));
  EXPECT_FALSE(isMalformed(decode("\xEF\xBF\xBD", 0)));
}

TEST(Utf8, DecodeBeforeStopsAtTheSequenceEndingThere) {
  const std::string text = "a\xC3\xA9\xE2\x80\x94";
  EXPECT_EQ(decodeBefore(text, 3).codePoint, 0xE9u);
  EXPECT_EQ(decodeBefore(text, 1).codePoint, U'a');
  // A continuation byte in the middle of a sequence ends none.
  EXPECT_TRUE(isMalformed(decodeBefore(text, 5)));
}

TEST(Utf8, TrimSpaceTakesUnicodeBlanksAtBothEnds) {
  EXPECT_EQ(trimSpace("\xE3\x80\x80 word\xC2\xA0\t"), "word");
  EXPECT_EQ(trimSpace(" \xE2\x80\x83 "), "");
  // A malformed byte is not a blank.
  EXPECT_EQ(trimSpace(" \x80 "), "\x80");
}

TEST(Utf8, FirstMalformedLine) {
  const std::pair<std::string, size_t> cases[] = {
      {"", 0},
      {"plain\ncaf\xC3\xA9 \xE2\x82\xAC \xEF\xBF\xBD\n", 0},
      {"caf\xE9\n", 1},
      {"one\ntwo\r\nthr\xE9\xE9\nfour \xFF\n", 3},
      {"ok \xC3\xA9\ncut at the end \xE2\x82", 2},
  };
  for (const auto& [text, line] : cases) EXPECT_EQ(firstMalformedLine(text), line) << text;
}

// Every byte becomes a character of its own: none is lost or replaced.
TEST(Utf8, FromWindows1252) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain\n", "plain\n"},
      {"Caf\xE9 co\xFBte 5 \x80", "Caf\xC3\xA9 co\xC3\xBBte 5 \xE2\x82\xAC"},
      {"\x93quoted\x94 \x96 \x85 \x99 \x9F",
       "\xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\x93 \xE2\x80\xA6 "
       "\xE2\x84\xA2 \xC5\xB8"},
      {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
      {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},
  };
  for (const auto& [text, utf8] : cases) {
    EXPECT_EQ(fromWindows1252(text), utf8) << text;
    EXPECT_EQ(firstMalformedLine(fromWindows1252(text)), 0u) << text;
  }
}

TEST(Utf8, AppendWritesEachSequenceLength) {
  std::string out;
  for (char32_t c : {U'a', U'\u00E9', U'\u20AC', U'\U0001F600'}) append(out, c);
  EXPECT_EQ(out, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace quirel::utf8
