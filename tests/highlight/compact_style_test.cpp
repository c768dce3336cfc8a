/*
 * Runs compactStyle over a table of style strings and compares the results exactly, covering
 * dropped blanks, shortened colours and input that must stay as it is.
 */
#include "highlight/compact_style.h"

#include <gtest/gtest.h>

namespace quirel::highlight {
namespace {

TEST(CompactStyle, ShortensDeclarations) {
  // A colour shrinks when both digits of each pair are equal: 99 00 00 becomes 900, while ab ca bc
  // has no equal pair and stays.
  const struct {
    const char* style;
    const char* compacted;
  } cases[] = {
      {"color: #d73a49", "color:#d73a49"},
      {"color: #ffffff", "color:#fff"},
      {"background-color: #990000", "background-color:#900"},
      {"color: #abcabc", "color:#abcabc"},
      // Only colours shrink: doubled letters elsewhere stay.
      {"font-family: aabbcc", "font-family:aabbcc"},
      {"display: flex;", "display:flex;"},
      {"  font-weight:\t  bold  ", "font-weight:bold"},
      {"font-family: a: b", "font-family:a: b"},
      {"color: #24292e; background-color: #ffffff; -webkit-text-size-adjust: none;",
       "color:#24292e;background-color:#fff;-webkit-text-size-adjust:none;"},
      {"a;;b", "a;;b"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compactStyle(c.style), c.compacted) << "style: " << c.style;
  }
}

}  // namespace
}  // namespace quirel::highlight
