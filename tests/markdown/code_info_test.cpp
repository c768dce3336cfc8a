/*
 * Checks how the info string of a fenced code block is split into a language and its extras: line
 * numbers, marked lines and a title. The reading is all or nothing: one word that is no valid
 * extra turns the whole string into the language.
 */
#include "markdown/code_info.h"

#include <gtest/gtest.h>

namespace quirel::markdown {
namespace {

using Ranges = std::vector<std::pair<int, int>>;

struct InfoCase {
  const char* info;
  const char* language;
  bool numbered;
  Ranges marked;
  const char* title;
};

TEST(CodeInfo, ExtrasAreReadBesideTheLanguage) {
  // Single lines become ranges of one, so {2-4,7} gives {2, 4} and {7, 7}. Braces may mix extras,
  // as in the last case, and a language may be missing.
  const InfoCase cases[] = {
      {"go", "go", false, {}, ""},
      {"  go  ", "go", false, {}, ""},
      {"go {.numberLines}", "go", true, {}, ""},
      {"go linenos", "go", true, {}, ""},
      {"linenos", "", true, {}, ""},
      {"{.python .numberLines}", "python", true, {}, ""},
      {"go hl_lines=\"2-4\"", "go", false, {{2, 4}}, ""},
      {"go hl_lines=\"2 5-6\"", "go", false, {{2, 2}, {5, 6}}, ""},
      {"go {2-4,7}", "go", false, {{2, 4}, {7, 7}}, ""},
      {"go title=\"main.go\"", "go", false, {}, "main.go"},
      {"go title=\"my file.go\" linenos", "go", true, {}, "my file.go"},
      {"title=\"notes.txt\"", "", false, {}, "notes.txt"},
      {"go {.numberLines title=\"main.go\" 3}", "go", true, {{3, 3}}, "main.go"},
  };
  for (const InfoCase& c : cases) {
    SCOPED_TRACE(c.info);
    const CodeInfo read = readCodeInfo(c.info);
    EXPECT_EQ(read.language, c.language);
    EXPECT_EQ(read.numbered, c.numbered);
    EXPECT_EQ(read.marked, c.marked);
    EXPECT_EQ(read.title, c.title);
  }
}

// An info string with any word that is no extra keeps its old meaning: all
// of it is the language, as the highlighter was always given it.
TEST(CodeInfo, AnythingElseIsAllLanguage) {
  for (const char* info : {"go extra words", "go hl_lines=\"x\"", "go hl_lines=\"4-2\"", "go {0}",
                           "go title=\"\"", "go {.numberLines", "ruby startline=3"}) {
    SCOPED_TRACE(info);
    const CodeInfo read = readCodeInfo(info);
    EXPECT_EQ(read.language, info);
    EXPECT_FALSE(read.numbered);
    EXPECT_TRUE(read.marked.empty());
    EXPECT_FALSE(hasCodeExtras(info));
  }
}

TEST(CodeInfo, MarkedLinesAreThoseOfTheRanges) {
  const CodeInfo read = readCodeInfo("c {2-3,6}");
  std::string marks;
  // Both ends of a range are marked: 2-3 and 6 give ".xx..x.".
  for (int line = 1; line <= 7; ++line) marks += isMarked(read, line) ? 'x' : '.';
  EXPECT_EQ(marks, ".xx..x.");
}

}  // namespace
}  // namespace quirel::markdown
