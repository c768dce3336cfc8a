/*
 * Tests the check that refuses a text whose inline markup would be too costly to parse. It counts
 * emphasis markers and link ends paragraph by paragraph, and only a paragraph with huge numbers of
 * both is refused. Code blocks do not count, as their text is not read for markup.
 */
#include "markdown/parse_cost.h"

#include <gtest/gtest.h>

#include <string>

namespace quirel::markdown {
namespace {

std::string repeat(std::string_view unit, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += unit;
  return text;
}

TEST(ParseCost, RefusesOnlyParagraphsWithHugeNumbersOfEmphasisAndLinks) {
  // Each "*em*" holds two markers, so 15000 of them make the 30000 named in the error, next to
  // 15000 link ends.
  const std::string costly = repeat("*em* ", 15000) + repeat("[link](x) ", 15000);
  struct Case {
    const char* name;
    std::string text;
    std::string error;  // empty when the text is accepted
  };
  const Case cases[] = {
      {"ordinary document",
       "# Title\n\nSome *emphasis* and a [link](x).\n\n- item with **strong** text\n", ""},
      {"costly paragraph", "# Title\n\n" + costly + "\n",
       "the paragraph at line 3 holds 30000 emphasis markers and 15000 link ends"},
      {"costly paragraph over several lines",
       "intro\n\n" + repeat("*em*\n", 15000) + repeat("[link](x)\n", 15000),
       "the paragraph at line 3 holds 30000 emphasis markers"},
      {"the same markers in separate paragraphs",
       repeat("*em*\n\n", 15000) + repeat("[link](x)\n\n", 15000), ""},
      {"many links without emphasis", repeat("[link](x) ", 200000), ""},
      {"markers inside a fenced code block", "```c\n" + costly + "\n```\n", ""},
      {"markers inside a tilde fence", "~~~\n" + costly + "\n~~~\n", ""},
      {"markers in an indented code block", "text\n\n    " + costly + "\n", ""},
      {"fence never closed", "```\n" + costly + "\n", ""},
      // A line of blanks only ends in the middle of the fence test's look-ahead.
      {"lines of blanks only", "  \n\naaa\n  \n\n# aaa\n\n  \n", ""},
      {"a last line of blanks", "text\n \t ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Status status = checkParseCost(c.text);
    if (c.error.empty()) {
      // The error is read only when the expectation fails, so an accepted status is not asked for
      // one.
      EXPECT_TRUE(status.has_value()) << status.error().message;
    } else {
      ASSERT_FALSE(status.has_value());
      EXPECT_NE(status.error().message.find(c.error), std::string::npos) << status.error().message;
    }
  }
}

}  // namespace
}  // namespace quirel::markdown
