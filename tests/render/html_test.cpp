/*
 * Compares the HTML that generateHTML writes for hand-built trees, and checks how renderCodeBlock
 * prepares code for a highlighter. Building the trees directly lets the tests use shapes that need
 * no Markdown source, such as a leaf without a parent or a list with an unknown flag. LogCapture
 * collects what is logged meanwhile, because skipped nodes and fallbacks show in the log as well
 * as in the output. Two very deep trees at the end guard against recursion.
 */
#include "render/html.h"

#include <gtest/gtest.h>

#include <string>

#include "log_capture.h"
#include "render/code_block.h"
#include "tree.h"

namespace quirel::render {
namespace {

const Config config;

using namespace testing;
using markdown::kListFirstItem;
using markdown::kListNumbered;

// A list's flags are a combination of bits; without the numbered bit it is written as ul.
constexpr int kBulleted = kListFirstItem;
constexpr int kNumbered = kListFirstItem | kListNumbered;

// The builder is a plain function pointer, so the lambdas in the table cannot capture anything,
// and a tree is built only when its case runs.
struct TreeCase {
  const char* name;
  NodePtr (*build)();
  const char* html;
};

// Passes no encoded images and discards nothing but the log, which the caller may capture.
std::string render(const Node& root, int section = 0) {
  return generateHTML(config, root, {}, section);
}

TEST(GenerateHTML, Markup) {
  // Addresses and text are escaped differently: in the link case the quotes become %22 and the
  // ampersand &amp;. A link that starts with # gets no target, so it stays in the same tab. Text
  // that already looks like an entity is escaped again, &lt; to &amp;lt;, because a text node
  // holds plain characters.
  const TreeCase cases[] = {
      {"emphasis keeps its blanks",
       [] { return doc(para(text("One "), make(NodeKind::Emph, text(" two ")), text(" three"))); },
       "<p>One <em> two </em> three</p>"},
      {"strong and strikethrough keep their blanks",
       [] {
         return doc(para(make(NodeKind::Strong, text(" x ")), text(" y "),
                         make(NodeKind::Del, text(" z "))));
       },
       "<p><strong> x </strong> y <del> z </del></p>"},
      {"a container writes its element once, around all its children",
       [] {
         // Text follows the inner element, so the outer one must stay open until its last child is
         // written.
         return doc(para(make(NodeKind::Emph, text("one "), make(NodeKind::Strong, text("two")),
                              text(" three"))));
       },
       "<p><em>one <strong>two</strong> three</em></p>"},
      {"inline leaves inside any container",
       [] {
         // The raw tags are separate leaves around the text and are copied as they are, while the
         // code between the same del tags is escaped.
         return doc(para(make(NodeKind::Del, text("a "), code("<b>"), leaf(NodeKind::Hardbreak, ""),
                              leaf(NodeKind::HTMLSpan, "<kbd>"), text("k"),
                              leaf(NodeKind::HTMLSpan, "</kbd>"))));
       },
       "<p><del>a <code>&lt;b&gt;</code><br/><kbd>k</kbd></del></p>"},
      {"link", [] { return doc(para(link("https://x.org/?a=1&b=\"2\"", text("site")))); },
       "<p><a href=\"https://x.org/?a=1&amp;b=%222%22\" target=\"_blank\">site</a></p>"},
      {"link around emphasis",
       [] { return doc(para(link("https://x.org", make(NodeKind::Emph, text("site"))))); },
       "<p><a href=\"https://x.org\" target=\"_blank\"><em>site</em></a></p>"},
      {"link into the page stays in the tab", [] { return doc(para(link("#setup", text("s")))); },
       "<p><a href=\"#setup\">s</a></p>"},
      {"block quote", [] { return doc(make(NodeKind::BlockQuote, para(text("q")))); },
       "<blockquote><p>q</p></blockquote>"},
      {"bulleted list", [] { return doc(list(kBulleted, item("one"), item("two"))); },
       "<ul><li>one</li><li>two</li></ul>"},
      {"numbered list", [] { return doc(list(kNumbered, item("one"), item("two"))); },
       "<ol><li>one</li><li>two</li></ol>"},
      {"nested list follows the item's text",
       [] {
         // The item's paragraph loses its p element here, and the inner list is written inside the
         // item, before its closing tag.
         return doc(
             list(kBulleted, make(NodeKind::Item, para(text("a")), list(kNumbered, item("b")))));
       },
       "<ul><li>a<ol><li>b</li></ol></li></ul>"},
      {"the items of a loose list keep their paragraphs' elements",
       [] {
         auto tree = doc(list(kBulleted, make(NodeKind::Item, para(text("a")), para(text("b")))));
         // Without this the two paragraphs would be written with no element between them, as the
         // text of the nested list above.
         tree->children.front()->tight = false;
         return tree;
       },
       "<ul><li><p>a</p><p>b</p></li></ul>"},
      {"table",
       [] {
         // The flag given to cell chooses between th and td. The surrounding div is part of the
         // table's own output.
         return doc(make(NodeKind::Table,
                         make(NodeKind::TableHead, make(NodeKind::TableRow, cell(true, text("A")))),
                         make(NodeKind::TableBody,
                              make(NodeKind::TableRow, cell(false, text("1"), code("c"))))));
       },
       "<div class=\"table-box\"><table>"
       "<thead><tr><th>A</th></tr></thead><tbody><tr><td>1<code>c</code></td></tr></tbody>"
       "</table></div>"},
      {"heading", [] { return doc(heading(1, text("Intro"))); }, "<h1 id=\"intro\">Intro</h1>"},
      {"heading text is trimmed, its id slugged", [] { return doc(heading(3, text("  Q&A  "))); },
       "<h3 id=\"qanda\">Q&amp;A</h3>"},
      {"a heading is one element around all its leaves",
       [] { return doc(heading(2, text(" Use "), code("x"), text(" here "))); },
       "<h2 id=\"use-x-here\">Use <code>x</code> here</h2>"},
      {"a hard break in a heading is a blank of its id",
       [] { return doc(heading(2, text("a"), leaf(NodeKind::Hardbreak, ""), text("b"))); },
       "<h2 id=\"a-b\">a<br/>b</h2>"},
      {"punctuation-only heading has an empty id", [] { return doc(heading(2, text("!!!"))); },
       "<h2 id=\"section\">!!!</h2>"},
      {"emphasised heading", [] { return doc(heading(1, make(NodeKind::Emph, text("Intro")))); },
       "<h1 id=\"intro\"><em>Intro</em></h1>"},
      {"same headings get numbered ids, skipping taken ones",
       [] {
         // The ids are claimed in order: a, then a-1 for the second A. "A 1" also slugs to a-1 and
         // gets a-1-1, and the third A skips to a-2. Headings of punctuation alone start from
         // section and are numbered in the same way.
         return doc(heading(1, text("A")), heading(2, text("A")), heading(2, text("A 1")),
                    heading(3, text("A")), heading(3, text("!!!")), heading(3, text("!!!")));
       },
       "<h1 id=\"a\">A</h1><h2 id=\"a-1\">A</h2><h2 id=\"a-1-1\">A 1</h2><h3 id=\"a-2\">A</h3>"
       "<h3 id=\"section\">!!!</h3><h3 id=\"section-1\">!!!</h3>"},
      {"task list items",
       [] {
         // The task mark is set on the finished item. An item without one stays a plain li, even
         // in a list with tasks.
         auto open = item("open");
         open->task = markdown::Task::Open;
         auto done = item("done");
         done->task = markdown::Task::Done;
         // The items are moved in, since the list takes over their ownership; open and done are
         // empty afterwards.
         return doc(list(kBulleted, std::move(open), std::move(done), item("plain")));
       },
       "<ul><li class=\"task\"><input type=\"checkbox\" disabled aria-label=\"to do\"/> open</li>"
       "<li class=\"task\"><input type=\"checkbox\" checked disabled aria-label=\"done\"/> "
       "done</li>"
       "<li>plain</li></ul>"},
      {"definition list",
       [] {
         // The term has a single paragraph and loses its p element, while the definition has two
         // and keeps them.
         return doc(list(kListFirstItem | markdown::kListDefinition,
                         make(NodeKind::Term, para(text("term"))),
                         make(NodeKind::Definition, para(text("one")), para(text("two")))));
       },
       "<dl><dt>term</dt><dd><p>one</p><p>two</p></dd></dl>"},
      {"hard break and thematic break",
       [] {
         // The line break stored in the hard break node is not copied; br alone is written.
         return doc(para(text("a"), leaf(NodeKind::Hardbreak, "\n"), text("b")),
                    leaf(NodeKind::HorizontalRule, ""));
       },
       "<p>a<br/>b</p><hr/>"},
      {"text is escaped", [] { return doc(para(text("x < y & z > &lt;b&gt;"))); },
       "<p>x &lt; y &amp; z &gt; &amp;lt;b&amp;gt;</p>"},
      {"inline code is escaped",
       [] { return doc(para(code("<b>"), text(" "), code("a<b & 'c'"))); },
       "<p><code>&lt;b&gt;</code> <code>a&lt;b &amp; &#39;c&#39;</code></p>"},
      {"raw HTML block stays as written",
       [] { return doc(leaf(NodeKind::HTMLBlock, "<div class=\"x\">a & b</div>\n")); },
       "<div class=\"x\">a & b</div>\n"},
      {"leaf directly in the document writes nothing",
       [] { return doc(text("stray"), code("stray")); }, ""},
      {"footnote reference", [] { return doc(para(text("see"), footnoteRef(3))); },
       "<p>see<a data-id=\"3\" class=\"footnote-link\">3</a></p>"},
  };
  for (const auto& c : cases) {
    // A new capture for every case, so that a message is charged to the tree that caused it. These
    // trees are all ordinary input and must log nothing, even the stray leaves that are dropped.
    LogCapture log;
    EXPECT_EQ(render(*c.build()), c.html) << c.name;
    EXPECT_EQ(log.text(), "") << c.name;
  }
}

TEST(GenerateHTML, SectionNumberEntersFootnoteLinks) {
  auto tree = doc(para(footnoteRef(3)));
  EXPECT_EQ(render(*tree, 2), "<p><a data-id=\"2-3\" class=\"footnote-link\">3</a></p>");
  // A negative section leaves the number out of the link, as 0 does.
  EXPECT_EQ(render(*tree, -1), "<p><a data-id=\"3\" class=\"footnote-link\">3</a></p>");
}

TEST(GenerateHTML, FootnoteListIsLeftOut) {
  LogCapture log;
  auto tree = doc(para(text("a"), footnoteRef(1)),
                  footnoteList(make(NodeKind::Item, para(text("the note")))));
  // The reference keeps its link although the list is skipped; the text of the note must appear
  // neither in the HTML nor in the log.
  EXPECT_EQ(render(*tree), "<p>a<a data-id=\"1\" class=\"footnote-link\">1</a></p>");
  EXPECT_EQ(log.count("? <", "ignoring footnotes list"), 1) << "an ordinary event: debug level";
  EXPECT_EQ(log.text().find("the note"), std::string::npos);
}

TEST(GenerateHTML, UnknownListWarnsOnEnteringAndLeaving) {
  LogCapture log;
  // Bit 4 belongs to no list kind the renderer knows, and the log shows the combined flag as 20.
  // The items are still written, just without a list element around them, and the warning comes
  // once for the opening and once for the closing tag.
  auto tree = doc(list(kListFirstItem | 4, item("a")));
  EXPECT_EQ(render(*tree), "<li>a</li>");
  EXPECT_EQ(log.count("unknown list flag", "flag=20"), 2);
}

TEST(GenerateHTML, LeafWithoutParent) {
  LogCapture log;
  // The leaf itself is the root here, so there is no parent to decide how it is written. It is
  // dropped with a message.
  auto lone = code("x");
  EXPECT_EQ(render(*lone), "");
  EXPECT_EQ(log.count("leaf node has no parent", "type=Code"), 1);
}

TEST(GenerateHTML, InlineHTMLIsWrittenAsItIsAndSoftBreakDropped) {
  LogCapture log;
  auto tree =
      doc(para(leaf(NodeKind::HTMLSpan, "<span>"), text("kept"),
               leaf(NodeKind::HTMLSpan, "</span>"), leaf(NodeKind::Softbreak, "\n")),
          make(NodeKind::Table,
               make(NodeKind::TableBody,
                    make(NodeKind::TableRow, cell(false, leaf(NodeKind::HTMLSpan, "<b>"))))));
  // The cell's b tag is never closed in the tree, and the renderer does not close it either. The
  // soft break is the one node that is reported and dropped.
  EXPECT_EQ(render(*tree),
            "<p><span>kept</span></p>"
            "<div class=\"table-box\"><table><tbody><tr><td><b></td></tr></tbody></table></div>");
  EXPECT_EQ(log.count("unexpected type", "type=HTMLSpan"), 0);
  EXPECT_EQ(log.count("unexpected type", "type=Softbreak"), 1);
}

TEST(GenerateHTML, Images) {
  // Keyed by the image's source exactly as it stands in the tree.
  images::EncodedImages encoded{{"pics/cat.png", "data:image/png;base64,AAAA"}};
  {
    LogCapture log;
    // The same description is escaped in two ways: in the alt attribute the quotes become &#34;,
    // while in the caption they may stay.
    auto tree = doc(para(image("pics/cat.png", "A \"cat\" & dog")));
    EXPECT_EQ(
        generateHTML(config, *tree, encoded, 0),
        "<figure><img src=\"data:image/png;base64,AAAA\" alt=\"A &#34;cat&#34; "
        "&amp; dog\"/><figcaption aria-hidden=\"true\">A \"cat\" &amp; dog</figcaption></figure>");
    EXPECT_EQ(log.text(), "");
  }
  {
    LogCapture log;
    // An image missing from the map is no failure: its original source is written and the log
    // names it.
    auto tree = doc(para(image("pics/dog.png", "dog")));
    EXPECT_EQ(generateHTML(config, *tree, encoded, 0),
              "<figure><img src=\"pics/dog.png\" alt=\"dog\"/><figcaption aria-hidden=\"true\">dog"
              "</figcaption></figure>");
    EXPECT_EQ(log.count("image not pre-encoded, defaulting to original src", "img=pics/dog.png"), 1)
        << log.text();
  }
}

TEST(RenderCodeBlock, CodeKeepsItsLinesAsWrittenAndTheLanguageIsTrimmed) {
  struct Case {
    const char* literal;
    const char* code;
  };
  // Only the line break that ends the last line goes; an empty last line
  // keeps a break of its own.
  const Case cases[] = {
      {"\n  (car x)\n\n", "\n  (car x)\n\n"},
      {"   \n\t\n  +--+\n  |  |\n  +--+\n", "   \n\t\n  +--+\n  |  |\n  +--+"},
      {"\r\n    a\r\n", "\r\n    a"},
      {"a\n\n\n  b\n\n", "a\n\n\n  b\n\n"},
      {"x = 1  \n", "x = 1  "},
      {"  \n \n", "  \n "},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string seenCode, seenLang;
    // Stands in for the real highlighter and records its arguments. They are copied into strings
    // because the views need not outlive the call.
    auto highlighter = [&](std::string_view code, std::string_view lang) -> Result<std::string> {
      seenCode = code;
      seenLang = lang;
      return "<pre>highlighted</pre>";
    };
    LogCapture log;
    EXPECT_EQ(renderCodeBlock(" lisp\t", c.literal, highlighter), "<pre>highlighted</pre>");
    // Compared with what the highlighter received, not with the output, which is the same fixed
    // text in all cases.
    EXPECT_EQ(seenCode, c.code) << c.literal;
    EXPECT_EQ(seenLang, "lisp");
    EXPECT_EQ(log.text(), "");
  }
}

TEST(RenderCodeBlock, FallsBackToPlainWhenHighlightingFails) {
  auto failing = [](std::string_view, std::string_view) -> Result<std::string> {
    return fail("no lexer");
  };
  LogCapture log;
  // The fallback gets the same treatment as highlighted code: the last line break is gone, and the
  // text is escaped for HTML.
  EXPECT_EQ(renderCodeBlock("lisp", "a<b & \"c\"\n", failing),
            "<pre><code lang=\"lisp\">a&lt;b &amp; &#34;c&#34;</code></pre>");
  // The language ends up in an attribute, so a quote in it has to be escaped or it would end the
  // attribute early.
  EXPECT_EQ(renderCodeBlock("a\"b", "x", failing), "<pre><code lang=\"a&#34;b\">x</code></pre>");
  // Both calls fail, but only the first has the language lisp, hence a count of one.
  EXPECT_EQ(
      log.count("failed to highlight code block, falling back to plain", "lang=lisp", "no lexer"),
      1);
}

TEST(GenerateHTML, DeepNestingDoesNotExhaustTheStack) {
  // Deep enough that a function calling itself for every level could run out of stack.
  constexpr int kDepth = 100000;
  auto quotes = doc(nested(NodeKind::BlockQuote, kDepth, para(text("deep"))));
  std::string html = render(*quotes);
  std::string open, close;
  // Builds the opening and closing tags side by side, so that the whole output can be compared and
  // not just its length.
  for (int i = 0; i < kDepth; ++i) open += "<blockquote>", close += "</blockquote>";
  EXPECT_EQ(html, open + "<p>deep</p>" + close);

  // The innermost paragraph loses its p element inside an item, so a single x remains: 100000
  // times 9 characters of tags plus 1.
  auto items = doc(nested(NodeKind::Item, kDepth, para(text("x"))));
  EXPECT_EQ(render(*items).size(), kDepth * std::string("<li></li>").size() + 1);
}

}  // namespace
}  // namespace quirel::render
