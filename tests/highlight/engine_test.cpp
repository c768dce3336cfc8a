#include <gtest/gtest.h>

#include "highlight/definition_lookup.h"
#include "highlight/regex.h"
#include "highlight/syntax_data.h"
#include "highlight/syntax_model.h"
#include "highlight/utf16_text.h"

namespace quirel::highlight {
namespace {

TEST(SyntaxData, EveryDefinitionDecodesAndResolves) {
  const SyntaxData& data = syntaxData();
  EXPECT_GT(data.definitions.size(), 300u);
  EXPECT_NE(data.blockStyle.find("background-color"), std::string_view::npos);
  for (std::size_t i = 0; i < data.definitions.size(); ++i) {
    const Definition* definition = loadDefinition(i);
    ASSERT_NE(definition, nullptr) << data.definitions[i].name;
    EXPECT_FALSE(definition->contexts.empty()) << data.definitions[i].name;
    // No rule may still be an include once the definition is resolved,
    // unless its target does not exist.
    for (const Context& context : definition->contexts) {
      EXPECT_EQ(context.resolve, Context::Resolve::Resolved) << data.definitions[i].name;
    }
  }
}

TEST(SyntaxData, CharacterTablesFollowUnicode) {
  const CharTables& chars = syntaxData().chars;
  EXPECT_TRUE(chars.space.test(u' '));
  EXPECT_TRUE(chars.space.test(0x00A0));  // no-break space
  EXPECT_TRUE(chars.space.test(0x3000));  // ideographic space
  EXPECT_FALSE(chars.space.test(u'x'));
  EXPECT_TRUE(chars.letter.test(u'é'));
  EXPECT_TRUE(chars.letter.test(0x65E5));  // a CJK ideograph
  EXPECT_FALSE(chars.letter.test(u'1'));
  EXPECT_TRUE(chars.letterOrNumber.test(u'1'));
  EXPECT_FALSE(chars.letterOrNumber.test(0xD800));  // half a surrogate pair
  EXPECT_EQ(foldCase(u"ÀB\u212A", chars), u"àbk");
  // Both halves of a pair fold together: DESERET CAPITAL LETTER LONG I.
  EXPECT_EQ(foldCase(u"\U00010400", chars), u"\U00010428");
}

TEST(FilePatterns, MatchLikeTheDefinitionsExpect) {
  const struct {
    const char16_t* name;
    const char16_t* pattern;
    bool matches;
  } cases[] = {
      {u"x.py", u"*.py", true},
      {u"x.pyc", u"*.py", false},
      {u"Makefile", u"Makefile", true},
      {u"GNUmakefile", u"Makefile", false},
      {u"a.h", u"*.?", true},
      {u"a.hh", u"*.?", false},
      {u"", u"*", true},
      {u"CMakeLists.txt", u"CMakeLists.txt", true},
      {u"x.tar.gz", u"*.gz", true},
      {u"Dockerfile.dev", u"Dockerfile*", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matchesFilePattern(c.name, c.pattern), c.matches)
        << std::u16string_view(c.name).size() << " / " << std::u16string_view(c.pattern).size();
  }
}

TEST(Utf16Text, KeepsTheByteOffsetOfEveryUnit) {
  // "a", "é" (2 bytes), a character outside the BMP (4 bytes, 2 units), a
  // stray byte.
  const Utf16Text text = decodeUtf8("a\xc3\xa9\xf0\x9f\x98\x80\xff");
  EXPECT_EQ(text.units, (std::u16string{u'a', u'é', 0xD83D, 0xDE00, 0xFFFD}));
  EXPECT_EQ(text.byteOffset, (std::vector<std::size_t>{0, 1, 3, 3, 7, 8}));
}

TEST(Regex, EscapedTextMatchesItself) {
  const std::u16string texts[] = {u"a.b", u"(x)*", u"[^$]", u"\\d+", u"é|ü", u"\U0001F600?"};
  for (const std::u16string& text : texts) {
    const Regex regex(u"^" + escapeForPattern(text) + u"$", {});
    EXPECT_EQ(regex.search(text, 0).end, static_cast<int>(text.size()));
    EXPECT_EQ(regex.search(text + u"!", 0).start, -1);
  }
}

TEST(Regex, SearchesFromTheOffsetWithLookbehindOnTheWholeLine) {
  const Regex regex(u"(?<=a)b", {});
  EXPECT_EQ(regex.search(u"xab", 2).start, 2);
  EXPECT_EQ(regex.search(u"xbab", 0).start, 3);
  const Regex capturing(u"(x)(y)?", {.capture = true});
  const RegexMatch match = capturing.search(u"xz", 0);
  EXPECT_EQ(match.captures, (std::vector<std::u16string>{u"x", u"x"}));
  // A back reference needs its group even where groups do not capture.
  EXPECT_EQ(Regex(u"(a)\\1", {}).search(u"baa", 0).start, 1);
  EXPECT_EQ(Regex(u"(", {}).search(u"(", 0).start, -1) << "a broken pattern never matches";
}

TEST(Regex, GivesUpOnRunawayBacktrackingAndFindsNothing) {
  // One repetition inside another, and no closing bracket: every way of
  // splitting the word between them is tried, twice as many per letter.
  const Regex nested(u"\\[(?:[^\\][ ]+)+\\]", {});
  const std::u16string word(20, u'a');
  const RegexMatch runaway = nested.search(u"x [" + word + u" [b]", 0);
  EXPECT_TRUE(runaway.gaveUp) << "a million ways to split must stop well before the end";
  EXPECT_EQ(runaway.start, -1);
  // What ends, however long, is found.
  const std::u16string closed = u"[" + std::u16string(5000, u'a') + u"]";
  const RegexMatch found = nested.search(closed, 0);
  EXPECT_FALSE(found.gaveUp);
  EXPECT_EQ(found.end, static_cast<int>(closed.size()));
  // A short word fails the ordinary way, and the search goes on.
  EXPECT_EQ(nested.search(u"[aaaa [b]", 0).start, 6);
}

}  // namespace
}  // namespace quirel::highlight
