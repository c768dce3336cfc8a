/*
 * Checks the CSS scanner at three levels: finding an at-rule with its block, splitting a block's
 * body into declarations, and reading a declaration's name. The inputs hide braces, semicolons and
 * rule names in comments, strings and url(), where they must not count as syntax.
 */
#include "page/css_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quirel::page {
namespace {

TEST(CssScan, FindsBlockRulesOutsideCommentsAndStrings) {
  struct example {
    const char* name;
    std::string css;
    std::string rule;  // empty when none is found
    std::string body;
  };
  // In the plain row the rule starts at 3, its body spans 14 to 17 and its end is 18, one past the
  // closing brace. In the unclosed row both ends fall on the end of the text, 14.
  const example examples[] = {
      {"plain", "p{}@font-face{a:b}q{}", "@font-face{a:b}", "a:b"},
      {"capitals and a blank before the block", "@Font-Face {a:b}", "@Font-Face {a:b}", "a:b"},
      {"inside a media block", "@media print{@font-face{a:b}}", "@font-face{a:b}", "a:b"},
      {"in a comment", "/* @font-face{a:b} */", "", ""},
      {"in a string", "p{content:\"@font-face{a:b}\"}", "", ""},
      {"in a string with an escaped quote", "p{content:'\\'@font-face{}'}", "", ""},
      {"a longer name", "@font-feature-values x{a:b}@font-faces{a:b}", "", ""},
      {"a rule without a block", "@font-face;p{a:b}", "", ""},
      {"braces inside strings of the body", "@font-face{a:\"}\";b:'{'}x",
       "@font-face{a:\"}\";b:'{'}", "a:\"}\";b:'{'"},
      {"a block never closed", "@font-face{a:b", "@font-face{a:b", "a:b"},
  };
  for (const auto& e : examples) {
    auto rule = findBlockRule(e.css, "font-face", 0);
    if (e.rule.empty()) {
      EXPECT_FALSE(rule) << e.name;
      continue;
    }
    ASSERT_TRUE(rule) << e.name;
    EXPECT_EQ(e.css.substr(rule->begin, rule->end - rule->begin), e.rule) << e.name;
    EXPECT_EQ(e.css.substr(rule->bodyBegin, rule->bodyEnd - rule->bodyBegin), e.body) << e.name;
  }
  // The search goes on from where the caller left off.
  std::string two = "@font-face{a}@font-face{b}";
  auto first = findBlockRule(two, "font-face", 0);
  auto second = findBlockRule(two, "font-face", first->end);
  ASSERT_TRUE(second);
  // The first rule takes 13 characters, 0 to 12, so its end is exactly where the second begins.
  EXPECT_EQ(second->begin, 13u);
  EXPECT_FALSE(findBlockRule(two, "font-face", second->end));
}

TEST(CssScan, SplitsDeclarationsAtTheirOwnSemicolons) {
  // The doubled semicolon yields no empty entry and outer blanks are trimmed, while a comment
  // after the value stays part of its declaration.
  EXPECT_EQ(
      splitDeclarations(" a: b ;; src: url(data:font/woff2;base64,AA==) format('x;y'); "
                        "c: \"d;e\" /* f;g */ "),
      (std::vector<std::string_view>{"a: b", "src: url(data:font/woff2;base64,AA==) format('x;y')",
                                     "c: \"d;e\" /* f;g */"}));
  EXPECT_TRUE(splitDeclarations(" \n ").empty());
}

TEST(CssScan, NamesADeclarationInLowerCase) {
  EXPECT_EQ(declarationName("SRC: url(x)"), "src");
  // A comment ahead of the name is skipped, and the name ends at the colon even without a blank
  // after it.
  EXPECT_EQ(declarationName("/* old */ Unicode-Range:U+0-FF"), "unicode-range");
  EXPECT_EQ(declarationName("--custom : 1"), "--custom");
  EXPECT_EQ(declarationName(""), "");
}

}  // namespace
}  // namespace quirel::page
