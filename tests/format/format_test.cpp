/*
 * Compares the complete output of format() with written-out layouts. The table cases all go
 * through the Formatting fixture into one shared comparison and are grouped by what they exercise:
 * tree building, writing, one-line elements, line breaks, tokens and unusual markup. The remaining
 * tests put a whole page through, format a result a second time, nest elements 100,000 deep and
 * set the two layouts side by side. The tables mainly guard one idea: white space may change only
 * where a page would not show it.
 */
#include "format/format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

namespace quirel::format {
namespace {

// One row of the tables below. The members are pointers and views into string literals, which live
// as long as the program, so gtest can copy and keep rows freely. A view of a temporary string
// would dangle by the time the test runs.
struct Case {
  // Becomes the last part of the test's name, as in
  // Tree/Formatting.ProducesExpectedLayout/NestedBlocks. gtest accepts only letters, digits and
  // underscores here, and a name must not occur twice in the same table.
  const char* name;
  // May be broken markup. An end tag without an open partner is dropped, and one that matches an
  // outer element ends everything left open inside it. In "EndTagEndsUnclosedElementsInside" the
  // end tag of ul closes both li elements, so the c after it belongs to the div again. The output
  // gets no end tags made up for the li elements.
  std::string_view input;
  // Two blanks stand for each level, and there is no line break at the end. An unclosed element
  // adds no level, so what it holds is written at the element's own depth. Line breaks are \n
  // alone: \r\n is turned into it even inside pre and textarea, and a lone \r is in ordinary text.
  std::string_view expected;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Case. It
// makes a failing parameter show its name instead of a dump of the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// Holds no state and ties the tables to the test below. Apart from block edges and forced breaks,
// things that touch in the input must still touch in the output. In
// "PunctuationTouchingLongLinkKeepsTouching" the link moves to a new line, since a blank stands
// before it, but the full stop stays right behind it. In "FootnoteReferenceTouchingBothSides"
// there is no blank on either side, so the word, the link and the full stop share one line.
class Formatting : public ::testing::TestWithParam<Case> {};

// The cases keep a, code, em, span and strong in the line as long as the start tag has at most 40
// bytes and nothing inside forces a break. The link ending in "abcdefghi" has a start tag of 9 +
// 20 + 9 + 2 = 40 bytes and stays. One letter more makes 41, and the paragraph around it is spread
// over several lines. Other names, such as b, break their paragraph at any length.
TEST_P(Formatting, ProducesExpectedLayout) {
  // The comparison is exact to the byte, so a stray blank at the end of a line fails as well. No
  // layout is passed here; the default gives the one-line paragraphs that Layout::Expanded would
  // take apart.
  EXPECT_EQ(format(GetParam().input), GetParam().expected);
}

// Passed as the last argument of each table, this replaces the running numbers gtest would
// otherwise give the cases, so a failure names its row and a test filter can pick it.
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

// Building the tree: nesting, closing, leaves, unclosed elements, blank text.
INSTANTIATE_TEST_SUITE_P(
    Tree, Formatting,
    ::testing::Values(
        Case{"NestedBlocks", "<div><section><p>x</p></section></div>",
             "<div>\n"
             "  <section>\n"
             "    <p>x</p>\n"
             "  </section>\n"
             "</div>"},
        Case{"EndTagEndsUnclosedElementsInside", "<div><ul><li>a<li>b</ul>c</div>",
             "<div>\n"
             "  <ul>\n"
             "    <li>\n"
             "    a\n"
             "    <li>\n"
             "    b\n"
             "  </ul>\n"
             "  c\n"
             "</div>"},
        Case{"StrayEndTagsDropped", "</span><p>a</b>b</p></div>", "<p>ab</p>"},
        Case{"EndTagMatchesIgnoringCase", "<DIV><P>x</p></Div>",
             "<DIV>\n"
             "  <P>x</p>\n"
             "</Div>"},
        Case{"SelfClosingCommentAndDoctypeAreLeaves", "<!DOCTYPE html><p>a<br/>b<!-- note --></p>",
             "<!DOCTYPE html>\n"
             "<p>\n"
             "  a\n"
             "  <br/>\n"
             "  b\n"
             "  <!-- note -->\n"
             "</p>"},
        Case{"UnclosedVoidElementsHoldTheRestOfTheirParent",
             "<head><meta charset=\"UTF-8\"><title>T</title><link rel=\"icon\" href=\"x\">"
             "<style>a{}</style></head><body></body>",
             "<head>\n"
             "  <meta charset=\"UTF-8\">\n"
             "  <title>T</title>\n"
             "  <link rel=\"icon\" href=\"x\">\n"
             "  <style>a{}</style>\n"
             "</head>\n"
             "<body></body>"},
        Case{"ImageInParagraph", "<p>see <img src=\"a.png\"> there</p>",
             "<p>\n"
             "  see\n"
             "  <img src=\"a.png\">\n"
             "  there\n"
             "</p>"},
        Case{"BlankTextBetweenBlocksDropped", "<ul>\n  <li>a</li>\n  <li>b</li>\n</ul>\n",
             "<ul>\n"
             "  <li>a</li>\n"
             "  <li>b</li>\n"
             "</ul>"},
        Case{"BlankTextBetweenInlineElementsKeptAsOneSpace",
             "<p><em>a</em>\n <strong>b</strong></p>", "<p><em>a</em> <strong>b</strong></p>"},
        Case{"BlankTextAfterInlineElementAtLineEndDropped",
             "<li><a href=\"x\">a</a> <ul><li>b</li></ul></li>",
             "<li>\n  <a href=\"x\">a</a>\n  <ul>\n    <li>b</li>\n  </ul>\n</li>"},
        Case{"BlankTextKeptInPre", "<pre> </pre>", "<pre> </pre>"}, Case{"EmptyInput", "", ""},
        Case{"OnlyWhitespace", " \n\t\r\n ", ""}),
    caseName);

// Writing: levels, texts, raw elements, trailing whitespace, the end.
INSTANTIATE_TEST_SUITE_P(
    Writing, Formatting,
    ::testing::Values(
        Case{"EmptyElementKeepsEndTagOnItsLine", "<div><div></div></div>",
             "<div>\n"
             "  <div></div>\n"
             "</div>"},
        Case{"UnclosedElementDoesNotRaiseLevel", "<div><p>a<div>b</div>c</div>",
             "<div>\n"
             "  <p>\n"
             "  a\n"
             "  <div>b</div>\n"
             "  c\n"
             "</div>"},
        Case{"LineBreaksUnified", "<p>a\r\nb\rc</p>",
             "<p>\n"
             "  a\n"
             "  b\n"
             "  c\n"
             "</p>"},
        Case{"OuterWhitespaceBecomesOneSpaceInnerSpacingKept", "<p>\n   hello   world \n</p>",
             "<p> hello   world </p>"},
        Case{"TagsAndTextStayJoinedWithoutWhitespace", "<p>x<em>y</em>z</p>",
             "<p>x<em>y</em>z</p>"},
        Case{"TextReindentedLineByLine",
             "<div><p>x</p>line one   \n      line two\n   \n   line three</div>",
             "<div>\n"
             "  <p>x</p>\n"
             "  line one\n"
             "  line two\n"
             "\n"
             "  line three\n"
             "</div>"},
        Case{"ScriptReindentedToItsDepth",
             "<html><head><script>\n    if (x) {\n        y();\n    }\n</script></head></html>",
             "<html>\n"
             "  <head>\n"
             "    <script>\n"
             "      if (x) {\n"
             "      y();\n"
             "      }\n"
             "    </script>\n"
             "  </head>\n"
             "</html>"},
        Case{"TopLevelTextTrimmed", "  hello  ", "hello"},
        Case{"RawElementStartsNewLineAndIsVerbatim", "<div>text <pre>a\n b  \n</pre> more</div>",
             "<div>\n"
             "  text\n"
             "  <pre>a\n"
             " b  \n"
             "</pre>\n"
             "  more\n"
             "</div>"},
        Case{"PreKeepsEverythingInside",
             "<pre>  <b>x</b>\r\n\r\n  </i>\ty  </pre>",  // stray end tag inside is still dropped
             "<pre>  <b>x</b>\n\n  \ty  </pre>"},
        Case{"HighlightedCodeBlockByteForByte",
             "<div class=\"content\"><pre style=\"color:#1f2328;background-color:#fff;\"><code>"
             "<span style=\"display:flex;\"><span>  int x = 1;   </span></span>\r\n"
             "<span style=\"display:flex;\"><span>return &lt;x&gt;;</span></span>\n"
             "</code></pre></div>",
             "<div class=\"content\">\n"
             "  <pre style=\"color:#1f2328;background-color:#fff;\"><code>"
             "<span style=\"display:flex;\"><span>  int x = 1;   </span></span>\n"
             "<span style=\"display:flex;\"><span>return &lt;x&gt;;</span></span>\n"
             "</code></pre>\n"
             "</div>"},
        Case{"TextareaVerbatim", "<div><textarea>  keep <b>this</b>\r\n</textarea></div>",
             "<div>\n"
             "  <textarea>  keep <b>this</b>\n"
             "</textarea>\n"
             "</div>"},
        Case{"NoFinalLineBreak", "<html>\n<body>\n</body>\n</html>\n\n",
             "<html>\n"
             "  <body></body>\n"
             "</html>"},
        Case{
            "LongLinesNeverWrapped",
            "<p>aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
            " bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
            " <em>c</em></p>",
            "<p>aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
            " bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
            " <em>c</em></p>"}),
    caseName);

// Condensing: which elements stay on one line.
INSTANTIATE_TEST_SUITE_P(
    Condensing, Formatting,
    ::testing::Values(
        Case{"ParagraphWithOneEmphasisedWord",
             "<p>Plain words with one <em>emphasised</em> word.</p>",
             "<p>Plain words with one <em>emphasised</em> word.</p>"},
        Case{"EveryInlineName",
             "<div><a href=\"#x\">a</a><code>c</code><em>e</em><span>s</span>"
             "<strong>t</strong></div>",
             "<div><a href=\"#x\">a</a><code>c</code><em>e</em><span>s</span>"
             "<strong>t</strong></div>"},
        Case{"OtherNamesAreNotInline", "<p>a <b>b</b> c</p>",
             "<p>\n"
             "  a\n"
             "  <b>b</b>\n"
             "  c\n"
             "</p>"},
        Case{"StartTagOfFortyBytesIsInline",
             "<p>walk <a href=\"https://example.com/abcdefghi\">there</a> now</p>",
             "<p>walk <a href=\"https://example.com/abcdefghi\">there</a> now</p>"},
        Case{"LinkWithLongerStartTagBreaksItsParagraph",
             "<p>walk <a href=\"https://example.com/abcdefghij\">there</a> now</p>",
             "<p>\n"
             "  walk\n"
             "  <a href=\"https://example.com/abcdefghij\">there</a>\n"
             "  now\n"
             "</p>"},
        Case{"InlineNameWithBlockChildIsNotInline", "<p>a <span>b<br/>c</span></p>",
             "<p>\n"
             "  a\n"
             "  <span>\n"
             "    b\n"
             "    <br/>\n"
             "    c\n"
             "  </span>\n"
             "</p>"},
        Case{"LineBreakInTextBreaksOneLineForm", "<ul><li>first\nsecond</li></ul>",
             "<ul>\n"
             "  <li>\n"
             "    first\n"
             "    second\n"
             "  </li>\n"
             "</ul>"},
        Case{"InlineElementStandsAcrossLineBreak", "<div><p>x</p>see <em>one\ntwo</em> end</div>",
             "<div>\n"
             "  <p>x</p>\n"
             "  see <em>one\n"
             "  two</em> end\n"
             "</div>"},
        Case{"InlineElementAfterBlockStartsNewLine", "<div><p>x</p><em>y</em> z</div>",
             "<div>\n"
             "  <p>x</p>\n"
             "  <em>y</em> z\n"
             "</div>"},
        Case{"UnclosedInlineElementStaysOnLine", "<p>a<span>b</p>", "<p>a<span>b</p>"},
        Case{"NestedInlineElements", "<h2 id=\"t\"><a href=\"#t\"><code>x</code> y</a></h2>",
             "<h2 id=\"t\"><a href=\"#t\"><code>x</code> y</a></h2>"}),
    caseName);

// A line break inside a line of text shows as a blank: one may only go where
// the text already has white space or next to a block edge or forced break.
INSTANTIATE_TEST_SUITE_P(
    LineBreaksNeverGlueOrSplitWords, Formatting,
    ::testing::Values(
        Case{"BlankBetweenLongLinkAndEmphasisKept",
             "<p>Read <a href=\"https://example.com/guide\" target=\"_blank\">docs</a> "
             "<em>now</em> please.</p>",
             "<p>\n"
             "  Read\n"
             "  <a href=\"https://example.com/guide\" target=\"_blank\">docs</a>\n"
             "  <em>now</em> please.\n"
             "</p>"},
        Case{"PunctuationTouchingLongLinkKeepsTouching",
             "<p>See <a href=\"https://example.com/guide\" target=\"_blank\">docs</a>.</p>",
             "<p>\n"
             "  See\n"
             "  <a href=\"https://example.com/guide\" target=\"_blank\">docs</a>.\n"
             "</p>"},
        Case{"PunctuationTouchingDelKeepsTouching", "<p>Was <del>old</del>, now new.</p>",
             "<p>\n"
             "  Was\n"
             "  <del>old</del>, now new.\n"
             "</p>"},
        Case{"FootnoteReferenceTouchingBothSides",
             "<p>note<a data-id=\"footnote-1\" class=\"footnote-link\">1</a>.</p>",
             "<p>\n"
             "  note<a data-id=\"footnote-1\" class=\"footnote-link\">1</a>.\n"
             "</p>"},
        Case{"LongLinksSideBySide",
             "<p><a href=\"https://example.com/first/page\">a</a><a "
             "href=\"https://example.com/second/page\">b</a> <a "
             "href=\"https://example.com/third/page\">c</a></p>",
             "<p>\n"
             "  <a href=\"https://example.com/first/page\">a</a><a "
             "href=\"https://example.com/second/page\">b</a>\n"
             "  <a href=\"https://example.com/third/page\">c</a>\n"
             "</p>"},
        Case{"BlankAfterDelBeforeSupKept", "<p><del>x</del> <sup>2</sup></p>",
             "<p>\n"
             "  <del>x</del>\n"
             "  <sup>2</sup>\n"
             "</p>"},
        Case{"TextTouchingBlockFormElementInside", "<p>a<span>b<br/>c</span>d</p>",
             "<p>\n"
             "  a<span>b\n"
             "    <br/>\n"
             "    c</span>d\n"
             "</p>"},
        Case{"ImageTouchingText", "<p>x<img src=\"a.png\"/>y <img src=\"b.png\"> z</p>",
             "<p>\n"
             "  x<img src=\"a.png\"/>y\n"
             "  <img src=\"b.png\">\n"
             "  z\n"
             "</p>"},
        Case{"BlankAfterUnclosedImageKept", "<p><img src=\"a.png\"> <em>x</em></p>",
             "<p>\n"
             "  <img src=\"a.png\">\n"
             "  <em>x</em>\n"
             "</p>"},
        Case{"CommentInsideWordKeepsItWhole", "<p>wo<!-- c -->rd<br/>x</p>",
             "<p>\n"
             "  wo<!-- c -->rd\n"
             "  <br/>\n"
             "  x\n"
             "</p>"},
        Case{"BreaksAtBlockEdgesStay", "<li>item<ul><li>sub</li></ul>tail</li>",
             "<li>\n"
             "  item\n"
             "  <ul>\n"
             "    <li>sub</li>\n"
             "  </ul>\n"
             "  tail\n"
             "</li>"},
        Case{"InsideOfABoxStartsAtItsEdge",
             "<div><button id=\"b\"><svg viewBox=\"0 0 1 1\"><path d=\"M0\"></path></svg>"
             "<div>print</div></button></div>",
             "<div>\n"
             "  <button id=\"b\">\n"
             "    <svg viewBox=\"0 0 1 1\">\n"
             "      <path d=\"M0\"></path>\n"
             "    </svg>\n"
             "    <div>print</div>\n"
             "  </button>\n"
             "</div>"}),
    caseName);

// Reading tags, raw text and broken markup.
INSTANTIATE_TEST_SUITE_P(
    Tokens, Formatting,
    ::testing::Values(
        Case{"QuotedAttributeValuesMayHoldAngleBrackets", "<p title=\"a > b\" data-x='c>d'>x</p>",
             "<p title=\"a > b\" data-x='c>d'>x</p>"},
        Case{"ScriptContentIsOneText",
             "<script>if (a<b && c>d) { s = \"<div>\"; }</SCRIPT ><p>x</p>",
             "<script>if (a<b && c>d) { s = \"<div>\"; }</SCRIPT >\n<p>x</p>"},
        Case{"RawTextEndsOnlyAtItsOwnEndTag", "<style>p::after{content:\"</styles>\"}</style>",
             "<style>p::after{content:\"</styles>\"}</style>"},
        Case{"TitleContentIsOneText", "<title>a <b> c</title>", "<title>a <b> c</title>"},
        Case{"CommentHidesTags", "<div><!-- <p>not a tag</p> --></div>",
             "<div>\n"
             "  <!-- <p>not a tag</p> -->\n"
             "</div>"},
        Case{"LessThanInTextIsText", "<p>a < b and c<3</p>", "<p>a < b and c<3</p>"},
        Case{"TagCutOffByEndOfInputKeptAsText", "<p>x</p><a href=\"",
             "<p>x</p>\n"
             "<a href=\""}),
    caseName);

// The writer's own HTML: nothing that shows may change.
INSTANTIATE_TEST_SUITE_P(
    WritersHtml, Formatting,
    ::testing::Values(Case{"CustomElementsSitInTheLine", "<p>Press<my-key>K</my-key>now</p>",
                           "<p>\n"
                           "  Press<my-key>K</my-key>now\n"
                           "</p>"},
                      Case{"UnknownElementInTextGetsNoBlank",
                           "<p>a<bab>b</bab>c and <x-y>d</x-y></p>",
                           "<p>\n"
                           "  a<bab>b</bab>c and\n"
                           "  <x-y>d</x-y>\n"
                           "</p>"},
                      Case{"BlanksInAttributeValuesStay",
                           "<p><a title=\"one  \ntwo\t\n three\">x</a></p>",
                           "<p>\n"
                           "  <a title=\"one  \ntwo\t\n three\">x</a>\n"
                           "</p>"},
                      Case{"EmptyCommentsEndAtTheirBracket", "<p>a<!-->b<!--->c --></p>",
                           "<p>\n"
                           "  a<!-->b<!--->c -->\n"
                           "</p>"},
                      Case{"CommentWithBlanksAtLineEndsStays", "<div><!-- a  \n b --></div>",
                           "<div>\n"
                           "  <!-- a  \n b -->\n"
                           "</div>"}),
    caseName);

// Runs the rules together on one page. The line breaks between blocks are blank text and
// disappear, the short script in the head stays on one line, and the script after the body has the
// line breaks at its edges turned into single blanks. The last line break of the input is dropped,
// so the result ends with the end tag of html.
TEST(FormattingPage, SmallPageComesOutIndentedAndEndsWithHtmlEndTag) {
  // Some blocks follow each other with no white space, such as the progress div and the header,
  // and others have a line break between them. Both kinds must come out the same way, with each
  // block on its own line.
  const std::string page =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"UTF-8\">\n"
      "<title>quirel | untitled</title>\n"
      "<style>\nbody {\n  color: #100f0f;\n}\n</style>\n"
      "<script>window.PagedConfig = { auto: false };</script>\n"
      "</head>\n<body onload=\"init()\"><div class=\"progress\"></div><header></header>\n"
      "<main><div class=\"content\"><h1 id=\"title\">Title</h1>\n"
      "<p>Some <em>word</em> here.</p>\n"
      "<pre><code>a  \n  b\n</code></pre>\n"
      "<ul>\n<li>one</li>\n<li>two <strong>b</strong></li>\n</ul>\n"
      "</div><div class=\"footnotes\" id=\"footnotes\"></div></main>\n"
      "<div id=\"board\" class=\"invisible\"><textarea></textarea></div>\n"
      "</body>\n<script>\nvar paged = 1;\n</script>\n</html>\n";
  // The lines inside style lose their own indentation and get the depth of the element plus one
  // level: "color" had two blanks and ends up level with "body", at six. The code in pre is
  // treated the other way round: its second line keeps its two blanks and gets no indentation,
  // because blanks added there would show. The two blanks after "a" stay for the same reason.
  EXPECT_EQ(format(page),
            "<!DOCTYPE html>\n"
            "<html>\n"
            "  <head>\n"
            "    <meta charset=\"UTF-8\">\n"
            "    <title>quirel | untitled</title>\n"
            "    <style>\n"
            "      body {\n"
            "      color: #100f0f;\n"
            "      }\n"
            "    </style>\n"
            "    <script>window.PagedConfig = { auto: false };</script>\n"
            "  </head>\n"
            "  <body onload=\"init()\">\n"
            "    <div class=\"progress\"></div>\n"
            "    <header></header>\n"
            "    <main>\n"
            "      <div class=\"content\">\n"
            "        <h1 id=\"title\">Title</h1>\n"
            "        <p>Some <em>word</em> here.</p>\n"
            "        <pre><code>a  \n"
            "  b\n"
            "</code></pre>\n"
            "        <ul>\n"
            "          <li>one</li>\n"
            "          <li>two <strong>b</strong></li>\n"
            "        </ul>\n"
            "      </div>\n"
            "      <div class=\"footnotes\" id=\"footnotes\"></div>\n"
            "    </main>\n"
            "    <div id=\"board\" class=\"invisible\">\n"
            "      <textarea></textarea>\n"
            "    </div>\n"
            "  </body>\n"
            "  <script> var paged = 1; </script>\n"
            "</html>");
}

// The second pass meets the indentation of the first as blank text or as blanks around texts, and
// has to drop it and arrive at the same levels. If the content of pre were indented, it would move
// further right with each pass.
TEST(FormattingPage, FormattingTwiceChangesNothing) {
  // The input has a style element, an inline element, an unclosed br and a pre that ends in a line
  // break, so the second pass meets each of these in its formatted shape.
  const std::string once = format(
      "<html><head><style>\n a { }\n</style></head><body><div><p>x <em>y</em></p>"
      "<p>a<br>b</p><pre> k\n</pre></div></body></html>");
  EXPECT_EQ(format(once), once);
}

// Formatted text does not end with a line break, so the last line has to be added to the count. An
// empty string counts as one line too.
std::size_t countLines(const std::string& text) {
  return static_cast<std::size_t>(std::ranges::count(text, '\n')) + 1;
}

// Each span has a short start tag and holds nothing that breaks a line, so the input of 600,000 +
// 1 + 700,000 bytes must come back unchanged. Whether the outermost span fits on one line depends
// on everything inside it. Code that called itself for each level could run out of stack here, and
// code that examined each subtree afresh would take quadratic time.
TEST(FormattingDepth, DeepInlineNestingStaysOnOneLine) {
  constexpr int kDepth = 100'000;
  std::string html;
  for (int i = 0; i < kDepth; ++i) html += "<span>";
  html += "x";
  for (int i = 0; i < kDepth; ++i) html += "</span>";
  EXPECT_EQ(format(html), html);
}

// Indentation grows by two blanks a level up to 200, which is reached at level 100; anything
// deeper is written at 200 as well. Without a limit, the start and end tags would need about 4 *
// (0 + 1 + ... + 99,999) blanks, some 20 billion.
TEST(FormattingDepth, DeepBlockNestingCapsIndentation) {
  constexpr int kDepth = 100'000;
  std::string html;
  for (int i = 0; i < kDepth; ++i) html += "<div>";
  html += "x";
  for (int i = 0; i < kDepth; ++i) html += "</div>";
  const std::string out = format(html);
  // Each of the 99,999 outer divs takes one line for its start tag and one for its end tag, so the
  // total is 2 * 99,999 + 1 = 199,999.
  EXPECT_EQ(countLines(out), 2u * kDepth - 1);  // the innermost div is one line
  EXPECT_TRUE(out.starts_with("<div>\n  <div>\n    <div>"));
  EXPECT_TRUE(out.ends_with("\n  </div>\n</div>"));
  // The line break in front ties the 200 blanks to the start of a line, so this shows the
  // innermost div, with 99,999 others around it, sitting exactly at the limit.
  EXPECT_NE(out.find('\n' + std::string(200, ' ') + "<div>x</div>\n"), std::string::npos);
  // A run of 201 blanks must not occur anywhere, so the limit holds for the whole output and not
  // just for the innermost line.
  EXPECT_EQ(out.find(std::string(201, ' ')), std::string::npos);
}

// An unclosed br holds what follows it up to the end of the p, so each further br sits inside the
// one before and the tree gets 100,000 levels deep. The layout must not show that: each br and
// each x stands one level below the p.
TEST(FormattingDepth, DeepChainOfUnclosedElementsStaysAtOneLevel) {
  constexpr int kDepth = 100'000;
  std::string html = "<p>";
  for (int i = 0; i < kDepth; ++i) html += "<br>x";
  html += "</p>";
  const std::string out = format(html);
  // Each round of the loop gives two lines, one for the br and one for its x; the start and end
  // tags of the p add the last 2.
  EXPECT_EQ(countLines(out), 2u * kDepth + 2);
  EXPECT_TRUE(out.starts_with("<p>\n  <br>\n  x\n  <br>\n  x\n"));
  EXPECT_TRUE(out.ends_with("\n  <br>\n  x\n</p>"));
}

// White space shows inside pre, so the blank after each start tag and the line break after each
// end tag both have to stay, though in ordinary text they could be changed. The effect of pre must
// also reach down through all 100,000 spans, not just to its direct children.
TEST(FormattingDepth, DeepNestingInsidePreWrittenVerbatim) {
  constexpr int kDepth = 100'000;
  std::string html = "<pre>";
  for (int i = 0; i < kDepth; ++i) html += "<span> ";
  for (int i = 0; i < kDepth; ++i) html += "</span>\n";
  html += "</pre>";
  EXPECT_EQ(format(html), html);
}

// Expanded takes apart even the short paragraph that Condensed keeps on one line, and puts x on a
// line of its own though no white space touched it in the input. The rule that breaks go only
// where a blank already stands therefore does not hold for this layout. An element without content
// still stays on one line, as the div shows.
TEST(FormattingExpanded, EveryElementAndTextStandsAlone) {
  EXPECT_EQ(format("<p>Some <em>x</em></p><div></div>", Layout::Expanded),
            "<p>\n"
            "  Some\n"
            "  <em>\n"
            "    x\n"
            "  </em>\n"
            "</p>\n"
            "<div></div>");
  // The input is the same, so the two results differ by the layout argument alone. The em is short
  // and inline, which lets its paragraph stay on one line; the div still starts a new line, though
  // nothing separated it from the paragraph in the input.
  EXPECT_EQ(format("<p>Some <em>x</em></p><div></div>", Layout::Condensed),
            "<p>Some <em>x</em></p>\n"
            "<div></div>");
}

}  // namespace
}  // namespace quirel::format
