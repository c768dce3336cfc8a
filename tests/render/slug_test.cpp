#include "render/slug.h"

#include <gtest/gtest.h>

#include <string>

namespace quirel::render {
namespace {

struct SlugCase {
  std::string text;
  std::string slug;
};

TEST(MakeSlug, Examples) {
  const SlugCase cases[] = {
      {"Hello, World!", "hello-world"},
      {"  \xC3\x9C"
       "ber & Co.  ",
       "uber-and-co"},
      {"Rock 'n' Roll", "rock-n-roll"},
      {"Q&A @ home", "qanda-at-home"},
      {"2024\xE2\x80\x93"
       "2025 plan",
       "2024-2025-plan"},
      {"__init__ method", "init__-method"},
      {"snake_case name", "snake_case-name"},
      {"Caf\xC3\xA9 d\xC3\xA9j\xC3\xA0 vu", "cafe-deja-vu"},
      {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80", "privet-mir"},
      {"\xE4\xB8\xAD\xE6\x96\x87\xE6\xA0\x87\xE9\xA2\x98", "zhong-wen-biao-ti"},
      {"!!!", ""},
      {"talk.md", "talk-md"},
      {"", ""},
      {"Intro", "intro"},
      {"a & b", "a-and-b"},
      // Quotes vanish instead of splitting words.
      {"don\xE2\x80\x99t \"stop\"", "dont-stop"},
      // Dashes between words collapse with the blanks around them.
      {"a \xE2\x80\x94 b", "a-b"},
      // Unicode white space at the ends is trimmed; inside it separates.
      {"\xC2\xA0\xE3\x80\x80title\xE2\x80\x83two\xC2\xA0", "title-two"},
      // Characters above U+FFFF are dropped.
      {"party \xF0\x9F\x8E\x89 time", "party-time"},
      // Malformed UTF-8 reads as U+FFFD, which the table drops.
      {"ab\xFF\xC3"
       "cd",
       "abcd"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(makeSlug(c.text), c.slug) << "text: " << c.text;
  }
}

// A slug of one character shows its table entry (lower-cased, with every
// character outside [a-z0-9_-] turned into "-"); the surrounding letters keep
// the entry away from the ends so nothing is trimmed.
TEST(MakeSlug, TransliterationRows) {
  const SlugCase cases[] = {
      {"\xC3\xA9", "e"},           // é
      {"\xC3\x89", "e"},           // É
      {"\xC3\x9F", "ss"},          // ß
      {"\xC3\xA4", "a"},           // ä
      {"\xC3\xB8", "o"},           // ø
      {"\xC3\xA6", "ae"},          // æ
      {"\xC5\x92", "oe"},          // Œ
      {"\xC5\x82", "l"},           // ł
      {"\xC4\xB1", "i"},           // ı
      {"\xCE\xB1", "a"},           // α
      {"\xD0\xB6", "zh"},          // ж
      {"\xD0\xA9", "shch"},        // Щ
      {"\xE4\xB8\xAD", "zhong-"},  // 中, "Zhong "
      {"\xE2\x82\xAC", "eu"},      // €
      {"\xE2\x84\xA2", ""},        // ™
      {"\xE2\x80\xA6", "-"},       // …, "..."
      {"\xC2\xBD", "1-2"},         // ½
      {"\xC2\xB0", "deg"},         // °
      {"\xE2\x80\x9C", "-"},       // “, a quotation mark
      {"\xE2\x80\x9D", "-"},       // ”
      {"\xC2\xA0", "-"},           // no-break space
      {"\xE2\x80\x8B", "-"},       // zero width space
      {"\xEF\xBB\xBF", ""},        // byte order mark
      {"\xEF\xBF\xBD", ""},        // replacement character
  };
  for (const auto& c : cases) {
    EXPECT_EQ(makeSlug("x" + c.text + "y"), "x" + c.slug + "y") << "text: " << c.text;
  }
}

}  // namespace
}  // namespace quirel::render
