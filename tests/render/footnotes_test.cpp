/*
 * Checks the footnote list written below a rendered text, the content of single footnotes, and the
 * search for references that have no definition. Most cases parse Markdown with footnotes switched
 * on and compare the complete HTML, so a change of attribute order or blanks shows up here. Where
 * the parser is not wanted, trees are built by hand and passed to generateFootnoteItem directly.
 */
#include "render/footnotes.h"

#include <gtest/gtest.h>

#include <string>

#include "markdown/parse.h"
#include "tree.h"

namespace quirel::render {
namespace {

using namespace testing;

// The parsed tree is a temporary that lives until the call returns, which is enough because the
// result is a string of its own. Section 0 gives ids without a section number.
std::string footnotesOf(std::string_view markdown, int section = 0) {
  return generateFootnotes(config, *markdown::parse(markdown, markdown::Syntax::WithFootnotes),
                           section);
}

TEST(GenerateFootnotes, ListAndIds) {
  // The definitions stand in reverse on purpose: numbers follow the first reference, so [^a]
  // becomes 1 although [^b] is defined first.
  const char* markdown = "One[^a] two[^b].\n\n[^b]: second\n[^a]: first\n";
  EXPECT_EQ(footnotesOf(markdown),
            "<ol><li data-note=\"footnote-1\" class=\"footnote\"> first</li>"
            "<li data-note=\"footnote-2\" class=\"footnote\"> second</li></ol>");
  EXPECT_EQ(footnotesOf(markdown, 3),
            "<ol><li data-note=\"footnote-3-1\" class=\"footnote\"> first</li>"
            "<li data-note=\"footnote-3-2\" class=\"footnote\"> second</li></ol>");
  // A negative section counts as none.
  EXPECT_EQ(footnotesOf(markdown, -2), footnotesOf(markdown, 0));
}

TEST(GenerateFootnotes, NoneGivesEmptyText) {
  EXPECT_EQ(footnotesOf("plain text"), "");
  // A definition that nothing refers to makes no list, and neither does a reference without a
  // definition.
  EXPECT_EQ(footnotesOf("unused definition\n\n[^x]: never referenced\n"), "");
  EXPECT_EQ(footnotesOf("undefined[^nope]"), "");
}

TEST(GenerateFootnoteItem, Content) {
  struct Case {
    const char* footnote;
    const char* content;
  };
  const Case cases[] = {
      {"see *this*", "see <em>this</em>"},
      {"**bold** text", "<strong>bold</strong> text"},
      {"x `y` z", "x <code>y</code> z"},
      {"See [report](https://example.org).",
       "See <a href=\"https://example.org\" target=\"_blank\">report</a>."},
      {"[back](#intro)", "<a href=\"#intro\">back</a>"},
      {"~~gone~~ `<b>`", "<del>gone</del> <code>&lt;b&gt;</code>"},
      {"<kbd>Ctrl</kbd>\\\n*next*", "<kbd>Ctrl</kbd><br/><em>next</em>"},
      {"x < y & z", "x &lt; y &amp; z"},
      {"raw <b>bold</b>", "raw <b>bold</b>"},
  };
  for (const auto& c : cases) {
    // The blank after the colon survives into the item, which is why the expected texts have one
    // before their content.
    std::string markdown = std::string("t[^1]\n\n[^1]: ") + c.footnote + "\n";
    EXPECT_EQ(footnotesOf(markdown),
              std::string("<ol><li data-note=\"footnote-1\" class=\"footnote\"> ") + c.content +
                  "</li></ol>")
        << c.footnote;
  }
}

TEST(GenerateFootnoteItem, ReferencesAndNotesInsideAFootnote) {
  // Footnote 2 is referred to only from inside footnote 1, yet it is numbered and listed. Its link
  // carries the section as well, 3-2, so that it agrees with the id footnote-3-2.
  EXPECT_EQ(footnotesOf("t[^1]\n\n[^1]: see[^2]\n\n[^2]: two\n", 3),
            "<ol><li data-note=\"footnote-3-1\" class=\"footnote\"> see"
            "<a data-id=\"3-2\" class=\"footnote-link\">2</a></li>"
            "<li data-note=\"footnote-3-2\" class=\"footnote\"> two</li></ol>");
  // Speaker notes in a footnote stay the comment they were written as.
  EXPECT_EQ(footnotesOf("t[^1]\n\n[^1]: a\n\n    <!-- *b* -->\n"),
            "<ol><li data-note=\"footnote-1\" class=\"footnote\"> a<!-- *b* -->\n</li></ol>");
}

TEST(GenerateFootnoteItem, SeveralParagraphsKeepTheirElementsAndDepthIsNoLimit) {
  // With a single paragraph the p element is dropped, and with two both are kept to hold them
  // apart.
  auto item = make(NodeKind::Item, para(text("one")), para(text("two")));
  EXPECT_EQ(generateFootnoteItem(config, *item), "<p>one</p><p>two</p>");
  auto single = make(NodeKind::Item, para(text("one")));
  EXPECT_EQ(generateFootnoteItem(config, *single), "one");

  constexpr int kDepth = 100000;
  // One stack frame for each of the 100000 levels could exhaust the stack. The expected size is 9
  // characters of tags a level plus the x, 900001 in all.
  auto deep = nested(NodeKind::Emph, kDepth, text("x"));
  std::string html = generateFootnoteItem(config, *deep);
  EXPECT_EQ(html.size(), kDepth * std::string("<em></em>").size() + 1);
  EXPECT_TRUE(html.starts_with("<em><em>"));
}

TEST(FootnoteReferencesWithoutText, FoundInTheBodyOnly) {
  struct Case {
    const char* markdown;
    std::vector<std::string> references;
  };
  // References are expected in document order and without those that sit in code, comments or
  // escapes. In "\\[^x] as text, then [^x] meant." both spellings read the same once parsed, and
  // one entry is right. The form &#91; is an opening bracket written as an entity and counts as
  // escaped too.
  const Case cases[] = {
      {"See[^1].\n\n[^1]: one\n", {}},
      {"See[^gone] and [^also].\n", {"[^gone]", "[^also]"}},
      {"*Stressed[^x]*\n", {"[^x]"}},
      {"`code [^x]` and [^ spaced] and [^]\n", {}},
      {"<!-- said[^x] -->\n", {}},
      // Escaped, the reference is text; an escaped backslash escapes nothing.
      {"Write \\[^note] for a note.\n", {}},
      {"Write &#91;^note] for a note.\n", {}},
      {"\\[^x] as text, then [^x] meant.\n", {"[^x]"}},
      {"A path\\\\[^x].\n", {"[^x]"}},
      // Each reference is told by where it stands, not by the text elsewhere.
      {"Code `[^x]` and \\[^x] escaped.\n", {}},
      {"> Quoted \\[^q] then [^q]\n> and on \\[^q].\n", {"[^q]"}},
      {"- item [^a] \\[^b]\n  more [^b]\n\n| cell [^c] | \\[^d] |\n|---|---|\n",
       {"[^a]", "[^b]", "[^c]"}},
      {"Para *em* [^i]\n    indented \\[^j] [^k]\n", {"[^i]", "[^k]"}},
  };
  for (const Case& c : cases) {
    auto tree = markdown::parse(c.markdown, markdown::Syntax::WithFootnotes);
    EXPECT_EQ(footnoteReferencesWithoutText(*tree), c.references) << c.markdown;
  }
}

}  // namespace
}  // namespace quirel::render
