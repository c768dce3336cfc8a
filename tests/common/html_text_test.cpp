/*
 * Checks that the three escapers differ only in quotes: text keeps both kinds, attributes escape
 * the double one, code escapes both.
 */
#include "common/html_text.h"

#include <gtest/gtest.h>

namespace quirel {
namespace {

TEST(HtmlText, EachPlaceEscapesWhatCanEndIt) {
  const std::string_view text = "a<b> & \"c\" 'd' é";
  EXPECT_EQ(escapeText(text), "a&lt;b&gt; &amp; \"c\" 'd' é");
  EXPECT_EQ(escapeAttribute(text), "a&lt;b&gt; &amp; &#34;c&#34; 'd' é");
  EXPECT_EQ(escapeCode(text), "a&lt;b&gt; &amp; &#34;c&#34; &#39;d&#39; é");
  std::string out = "x";
  // Appending must keep what the string already holds.
  appendEscapedText(out, "<");
  appendEscapedCode(out, "'");
  EXPECT_EQ(out, "x&lt;&#39;");
}

}  // namespace
}  // namespace quirel
