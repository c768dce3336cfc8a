/*
 * Checks the HTML made from runs of styled text, comparing exact strings where the markup is short
 * and counting pieces of it where it is long. Tests with plain code go through plainBlock, which
 * hands the text to renderCodeBlock as one bare run; the others build their runs by hand.
 * mergeRuns is also called directly, to show how neighbouring runs join.
 */
#include "highlight/code_html.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quirel::highlight {
namespace {

// Resumes one byte after each hit, so overlapping matches count too: "</span></span>" is found
// twice in three closing tags in a row.
std::size_t countOf(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// Empty code still arrives as one run with empty text, not as an empty list of runs.
std::string plainBlock(std::string_view code) {
  const StyledText whole{code, ""};
  return renderCodeBlock("", {&whole, 1});
}

TEST(CodeBlockHtml, WritesStyledAndBareRunsLineByLine) {
  const std::vector<StyledText> runs = {
      {"int", "color:#d73a49"}, {" x;", ""}, {"\n", ""}, {"// a\nb", "color:#6a737d"}};
  // A line break stays inside the line it ends, before the closing tags. The comment run crosses a
  // break, so its span is closed after "// a" and opened again with the same style for "b".
  EXPECT_EQ(renderCodeBlock("color:#24292e;", runs),
            R"(<pre style="color:#24292e;"><code>)"
            R"(<span style="display:flex;"><span><span style="color:#d73a49">int</span> x;)"
            "\n</span></span>"
            R"(<span style="display:flex;"><span><span style="color:#6a737d">// a)"
            "\n</span></span></span>"
            R"(<span style="display:flex;"><span><span style="color:#6a737d">b</span>)"
            "</span></span></code></pre>");
}

TEST(CodeBlockHtml, PlainBlockHasNoStyleAttribute) {
  EXPECT_EQ(plainBlock("x"),
            R"(<pre><code><span style="display:flex;"><span>x</span></span></code></pre>)");
}

TEST(CodeBlockHtml, EscapesMarkupCharactersInBareAndStyledText) {
  const std::string code = R"(if a<b && c>"d" || 'e')";
  const std::string escaped = "if a&lt;b &amp;&amp; c&gt;&#34;d&#34; || &#39;e&#39;";
  EXPECT_NE(plainBlock(code).find("<span>" + escaped + "</span>"), std::string::npos);
  const StyledText styled{code, "color:#000"};
  EXPECT_NE(renderCodeBlock("", {&styled, 1}).find(R"(<span style="color:#000">)" + escaped),
            std::string::npos);
}

// A final line break ends the last line without opening another, so "a\nb\n" has 2 lines, while
// the empty line in "a\n\nb" counts and makes 3.
TEST(CodeBlockHtml, WritesOneLineElementPerLine) {
  const struct {
    const char* code;
    std::size_t lines;
  } cases[] = {
      {"", 0}, {"a", 1}, {"a\nb", 2}, {"a\nb\n", 2}, {"a\n\nb", 3}, {"\n", 1}, {"a\r\nb\r\n", 2},
  };
  for (const auto& c : cases) {
    const std::string html = plainBlock(c.code);
    EXPECT_EQ(countOf(html, R"(<span style="display:flex;"><span>)"), c.lines) << c.code;
    // Bare text has no span of its own, so each line closes with exactly two tags and gives one
    // match.
    EXPECT_EQ(countOf(html, "</span></span>"), c.lines) << c.code;
  }
}

TEST(MergeRuns, JoinsSameStyleUntilTheLimitAndDropsEmptyRuns) {
  const std::string chunk(5000, 'x');
  const std::vector<StyledText> runs = {{chunk, "s"}, {"", "t"},  {chunk, "s"}, {chunk, "s"},
                                        {"y", "t"},   {"z", "t"}, {"", "s"}};
  // The empty "t" run must vanish before styles are compared, or it would keep the first two
  // chunks apart.
  const std::vector<MergedRun> merged = mergeRuns(runs);
  ASSERT_EQ(merged.size(), 3u);
  // 5000 bytes are under the limit, so a second run joins; 10000 are not.
  EXPECT_EQ(merged[0].text.size(), 10000u);
  EXPECT_EQ(merged[1].text.size(), 5000u);
  EXPECT_EQ(merged[2].text, "yz");
  EXPECT_EQ(merged[2].style, "t");
}

TEST(MergeRuns, LongStretchOfOneKindBecomesSeveralSpans) {
  std::vector<std::string> words(3000, "word ");
  std::vector<StyledText> runs;
  for (const std::string& word : words) runs.push_back({word, "color:#032f62"});
  // The first span takes 1639 words (8195 bytes), the second the remaining 1361.
  const std::string html = renderCodeBlock("", runs);
  // 15000 bytes in runs of 5: merged up to 8195 bytes, then the rest.
  EXPECT_EQ(countOf(html, R"(<span style="color:#032f62">)"), 2u);
  EXPECT_EQ(countOf(html, "word "), 3000u);
}

}  // namespace
}  // namespace quirel::highlight
