// The node renderer on trees that the Markdown parser builds, so that the
// markup holds for the shapes real documents produce.
#include <gtest/gtest.h>

#include <string>

#include "highlight/highlight.h"
#include "log_capture.h"
#include "markdown/parse.h"
#include "render/footnotes.h"
#include "render/html.h"

namespace quirel::render {
namespace {

// The default settings for every test that goes through renderMarkdown. It is const, so no case
// can change what a later one sees; a test that needs other settings builds its own Config and
// calls the generators directly.
const Config config;

using testing::LogCapture;

// Parses with footnote syntax and renders with the shared config. The defaults stand for a lone
// document without embedded images: section 0 leaves footnote ids bare, while a section such as 3
// goes in front of them, so that data-id "1" becomes "3-1".
std::string renderMarkdown(std::string_view markdown, const images::EncodedImages& images = {},
                           int section = 0) {
  // The local owns the tree, so the nodes live through generateHTML and are gone on return. The
  // result is a string of its own and must not point into them.
  auto tree = markdown::parse(markdown, markdown::Syntax::WithFootnotes);
  return generateHTML(config, *tree, images, section);
}

// An input and the exact HTML it must give. The comparison is of the whole string, so a stray
// blank, line break or wrapper element fails the case.
struct MarkdownCase {
  const char* markdown;
  const char* html;
};

TEST(MarkdownToHTML, Markup) {
  // Some cases turn on small differences in the input. A blank line between items makes a list
  // loose, which puts each item's text in a paragraph. The raw hr splits the numbered list in two,
  // and the second list needs start="2" to go on counting. The reference &#1234567; is short
  // enough to be read as a number, but 1234567 lies above the last code point, 1114111, so the
  // three bytes of the replacement character come out.
  const MarkdownCase cases[] = {
      {"One *two* three", "<p>One <em>two</em> three</p>"},
      {"**x** y", "<p><strong>x</strong> y</p>"},
      {"~~gone~~ now", "<p><del>gone</del> now</p>"},
      {"*one **two** three*", "<p><em>one <strong>two</strong> three</em></p>"},
      {"[site](https://x.org)", "<p><a href=\"https://x.org\" target=\"_blank\">site</a></p>"},
      {"[*site*](https://x.org)",
       "<p><a href=\"https://x.org\" target=\"_blank\"><em>site</em></a></p>"},
      {"Visit https://x.org now",
       "<p>Visit <a href=\"https://x.org\" target=\"_blank\">https://x.org</a> now</p>"},
      {"> quoted", "<blockquote><p>quoted</p></blockquote>"},
      {"- one\n- two", "<ul><li>one</li><li>two</li></ul>"},
      {"1. one\n2. two", "<ol><li>one</li><li>two</li></ol>"},
      {"- a\n  - b", "<ul><li>a<ul><li>b</li></ul></li></ul>"},
      {"- a\n\n  b", "<ul><li><p>a</p><p>b</p></li></ul>"},
      {"- a\n\n- b", "<ul><li><p>a</p></li><li><p>b</p></li></ul>"},
      {"3. three\n4. four", "<ol start=\"3\"><li>three</li><li>four</li></ol>"},
      {"1. a\n\n<hr>\n\n2. b", "<ol><li>a</li></ol><hr>\n<ol start=\"2\"><li>b</li></ol>"},
      {"[a](u \"The title\")", "<p><a href=\"u\" title=\"The title\" target=\"_blank\">a</a></p>"},
      {"[a](<my url> 'x\"y')",
       "<p><a href=\"my%20url\" title=\"x&#34;y\" target=\"_blank\">a</a></p>"},
      {"[a](/f\u00f6?q=1&r=2)", "<p><a href=\"/f%C3%B6?q=1&amp;r=2\" target=\"_blank\">a</a></p>"},
      {"> - one\n> - two", "<blockquote><ul><li>one</li><li>two</li></ul></blockquote>"},
      {"| A |\n|---|\n| 1 |",
       "<div class=\"table-box\"><table>"
       "<thead><tr><th>A</th></tr></thead><tbody><tr><td>1</td></tr></tbody></table></div>"},
      {"# Intro", "<h1 id=\"intro\">Intro</h1>"},
      {"# Intro\n\n# Intro", "<h1 id=\"intro\">Intro</h1><h1 id=\"intro-1\">Intro</h1>"},
      {"## !!!", "<h2 id=\"section\">!!!</h2>"},
      {"## Use `x` here", "<h2 id=\"use-x-here\">Use <code>x</code> here</h2>"},
      {"# *Intro*", "<h1 id=\"intro\"><em>Intro</em></h1>"},
      {"## Setup {#install}", "<h2 id=\"setup\">Setup</h2>"},
      {"#NoHeading", "<p>#NoHeading</p>"},
      {"`<b>`", "<p><code>&lt;b&gt;</code></p>"},
      {"`a<b`", "<p><code>a&lt;b</code></p>"},
      {"x < y & z", "<p>x &lt; y &amp; z</p>"},
      {"&lt;b&gt; &amp; &copy;", "<p>&lt;b&gt; &amp; \xC2\xA9</p>"},
      {"<div>raw & <b>bold</b></div>", "<div>raw & <b>bold</b></div>\n"},
      // Comments in a line may hold "--"; escaped or in code they are text.
      {"foo <!-- old -- keep --> bar", "<p>foo <!-- old -- keep --> bar</p>"},
      {"a <!--> b <!---> c", "<p>a <!--> b <!---> c</p>"},
      {"a <!-- b\n-- c --> d", "<p>a <!-- b\n-- c --> d</p>"},
      {"\\<!-- a -- b -->", "<p>&lt;!-- a -- b --&gt;</p>"},
      {"&lt;!-- a -- b -->", "<p>&lt;!-- a -- b --&gt;</p>"},
      {"`<!-- a -- b -->`", "<p><code>&lt;!-- a -- b --&gt;</code></p>"},
      {"x <!-- open -- never closed", "<p>x &lt;!-- open -- never closed</p>"},
      // A numeric reference of more than seven digits is text.
      {"&#87654321; &#x1234567; &#1234567;", "<p>&amp;#87654321; &amp;#x1234567; \xef\xbf\xbd</p>"},
      {"*&#87654321;* \\* &#35;", "<p><em>&amp;#87654321;</em> * #</p>"},
      {"`&#87654321;`", "<p><code>&amp;#87654321;</code></p>"},
      // Elements that would take over the page are written as text.
      {"Use the <title> element.", "<p>Use the &lt;title> element.</p>"},
      {"<SCRIPT src=x></script>", "&lt;SCRIPT src=x>&lt;/script>\n"},
      {"<style>p{}</style >", "&lt;style>p{}&lt;/style >\n"},
      {"<titles> and <textarea/>", "<p><titles> and &lt;textarea/></p></titles>"},
      // Raw HTML stays inside its place: what it leaves open is closed,
      // and an end tag that closes nothing of its own is dropped.
      {"<div>\n*open*", "<div>\n*open*\n</div>"},
      {"</div>\n*stray*", "\n*stray*\n"},
      {"<div id=\"x\"\n*cut off*", ""},
      {"<!-- never closed\n\ntext", "<!-- never closed\n\ntext\n-->"},
      {"> <div>\n> in\n\nout", "<blockquote><div>\nin\n</blockquote><p>out</p>"},
      {"a\\\nb", "<p>a<br/>b</p>"},
      {"***", "<hr/>"},
      {"<!-- say *hello* -->", "<div class=\"notes invisible\"><p>say <em>hello</em></p></div>"},
      {"<!---->", "<div class=\"notes invisible\"></div>"},
      {"<!-- x --->-> -->", "<div class=\"notes invisible\"><p>x</p></div>"},
      {"<!-- one <!-- two --> three -->",
       "<div class=\"notes invisible\"><p>one  two  three</p></div>"},
  };
  // The input is repeated in each failure message, because a loop over a table would otherwise not
  // tell which case failed.
  for (const auto& c : cases) {
    // A fresh capture for each case keeps one case's lines from failing the next. It has to exist
    // before the render call, since it collects only what is logged during its lifetime.
    LogCapture log;
    EXPECT_EQ(renderMarkdown(c.markdown), c.html) << c.markdown;
    // The capture includes debug lines, so empty text means that nothing at all was logged. This
    // works for a table without footnotes and Markdown images, as both make the renderer write a
    // line even when all is well.
    EXPECT_EQ(log.text(), "") << c.markdown;
  }
}

// The choice depends on the image's direct surroundings. Alone in a paragraph it replaces the
// paragraph with a figure; beside text, or as the content of a link, it stays an img in the line.
TEST(MarkdownToHTML, AnImageAloneInItsParagraphIsAFigureAnyOtherIsPartOfTheText) {
  // The caption repeats the alt text and is hidden from screen readers, which would otherwise read
  // it twice; an empty alt gives no caption. In the list the rule is applied item by item: the
  // first holds just an image and gets a figure, the second also has " too" and does not.
  const MarkdownCase cases[] = {
      {"![a cat](c.png)",
       "<figure><img src=\"c.png\" alt=\"a cat\"/><figcaption aria-hidden=\"true\">a cat"
       "</figcaption></figure>"},
      {"![a cat](c.png \"Tom\")",
       "<figure><img src=\"c.png\" alt=\"a cat\" title=\"Tom\"/>"
       "<figcaption aria-hidden=\"true\">a cat</figcaption></figure>"},
      {"![](c.png)", "<figure><img src=\"c.png\" alt=\"\"/></figure>"},
      {"See ![a cat](c.png) here.", "<p>See <img src=\"c.png\" alt=\"a cat\"/> here.</p>"},
      {"[![badge](c.png)](u)",
       "<p><a href=\"u\" target=\"_blank\"><img src=\"c.png\" alt=\"badge\"/></a></p>"},
      {"- ![a](c.png)\n- ![b](c.png) too",
       "<ul><li><figure><img src=\"c.png\" alt=\"a\"/><figcaption "
       "aria-hidden=\"true\">a</figcaption></figure></li>"
       "<li><img src=\"c.png\" alt=\"b\"/> too</li></ul>"},
  };
  for (const auto& c : cases) {
    // The log is left unchecked here, because these images are missing from the empty image map
    // and the renderer reports such a source, as the notes test below shows.
    EXPECT_EQ(renderMarkdown(c.markdown), c.html) << c.markdown;
  }
}

// A comment that forms a block is rendered as Markdown of its own. This test checks what that
// inner rendering takes over from the outer one and that footnote syntax is not part of it.
TEST(MarkdownToHTML, NotesBlockParsesWithoutFootnotesAndKeepsImagesAndSection) {
  LogCapture log;
  // The map holds one of the two images. The outer one must come out as its data URI, while the
  // inner one keeps its source and leaves a log line that proves the map was consulted inside the
  // notes as well.
  images::EncodedImages encoded{{"outer.png", "data:image/png;base64,AA=="}};
  // Section 2 would show as a "2-1" id if the notes had footnotes. Instead "[^1]: hidden" defines
  // a link with the label ^1 and the target "hidden", and "note[^1]" uses it, which gives a link
  // with the text ^1.
  std::string html = renderMarkdown(
      "![o](outer.png)\n\n<!--\nnote[^1] ![i](inner.png)\n\n[^1]: hidden\n-->\n", encoded, 2);
  EXPECT_EQ(html,
            "<figure><img src=\"data:image/png;base64,AA==\" alt=\"o\"/><figcaption "
            "aria-hidden=\"true\">o"
            "</figcaption></figure>"
            // Without footnotes the definition is a link reference.
            "<div class=\"notes invisible\"><p>note<a href=\"hidden\" target=\"_blank\">^1</a> "
            "<img src=\"inner.png\" alt=\"i\"/></p></div>");
  // The message and the image name must be on the same line to count. Exactly one such line means
  // the notes were rendered once, as a second pass would log the inner image again.
  EXPECT_EQ(log.count("image not pre-encoded, defaulting to original src", "img=inner.png"), 1);
}

TEST(MarkdownToHTML, FootnoteReferencesBecomeLinks) {
  // The labels x and y serve to match reference and definition; the page shows the numbers 1 and 2
  // in their place.
  const char* markdown = "a[^x] b[^y]\n\n[^x]: first\n[^y]: second\n";
  {
    // The block ends this capture before the next one starts. The destructor resets logging
    // without saying whose capture it ends, so one that outlived the start of the next would cut
    // that one off when it went.
    LogCapture log;
    EXPECT_EQ(renderMarkdown(markdown),
              "<p>a<a data-id=\"1\" class=\"footnote-link\">1</a> b"
              "<a data-id=\"2\" class=\"footnote-link\">2</a></p>");
    // generateHTML writes the references only. It passes over the list of definitions with this
    // debug line, and the list has to be fetched with generateFootnotes.
    EXPECT_EQ(log.count("ignoring footnotes list"), 1);
  }
  LogCapture log;
  // Section 3 goes into data-id, which keeps the ids of several documents on one page apart. The
  // number the reader sees remains 1 or 2.
  EXPECT_EQ(renderMarkdown(markdown, {}, 3),
            "<p>a<a data-id=\"3-1\" class=\"footnote-link\">1</a> b"
            "<a data-id=\"3-2\" class=\"footnote-link\">2</a></p>");
}

// What the writer wrote with inline markup inside a heading, a link or an
// emphasis reaches the page whole, in one element, with its blanks.
// The settings given decide, not the process-wide record: a preview and a
// page rendered side by side may differ.
TEST(MarkdownToHTML, LeavingNotesOutFollowsTheSettingsGiven) {
  // Notes occur in three places that take different paths: inside a line, as a block of their own,
  // and inside a footnote, which is written by generateFootnotes.
  const std::string markdown =
      "Text <!-- inline -->[^1]\n\n<!-- said aloud -->\n\n[^1]: note <!-- aside -->\n";
  // One tree serves both settings, and the rendering without notes comes first. Leaving notes out
  // must therefore skip nodes and not remove them, or the later expectations would find the notes
  // missing.
  auto tree = markdown::parse(markdown, markdown::Syntax::WithFootnotes);
  Config without;
  without.LeaveOutNotes = true;
  Config with;
  // Only the comment itself goes. The blank before it stays, so "Text" is still set apart from the
  // footnote link, and the block leaves no empty div behind.
  EXPECT_EQ(generateHTML(without, *tree, {}, 0),
            "<p>Text <a data-id=\"1\" class=\"footnote-link\">1</a></p>");
  // The footnote keeps the blank on either side of where the note stood, hence " note " with one
  // at the end.
  EXPECT_EQ(generateFootnotes(without, *tree, 0),
            "<ol><li data-note=\"footnote-1\" class=\"footnote\"> note </li></ol>");
  EXPECT_EQ(generateHTML(with, *tree, {}, 0),
            "<p>Text <!-- inline --><a data-id=\"1\" class=\"footnote-link\">1</a></p>"
            "<div class=\"notes invisible\"><p>said aloud</p></div>");
  EXPECT_EQ(generateFootnotes(with, *tree, 0),
            "<ol><li data-note=\"footnote-1\" class=\"footnote\"> note <!-- aside --></li></ol>");
}

TEST(MarkdownToHTML, ContainersHoldAllTheirContent) {
  // Two rules show in the link and heading cases. A target that starts with "#" stays on the page
  // and gets no target="_blank", while a full address that merely ends in "#install" does. The id
  // of a heading comes from its words without markup, and a footnote number is not among them:
  // "Intro[^1]" gives "intro", not "intro1".
  const MarkdownCase cases[] = {
      {"**use `x` here** ok", "<p><strong>use <code>x</code> here</strong> ok</p>"},
      {"~~old `x` way~~ now", "<p><del>old <code>x</code> way</del> now</p>"},
      {"*one\\\ntwo* three", "<p><em>one<br/>two</em> three</p>"},
      {"[*docs*](https://example.org)",
       "<p><a href=\"https://example.org\" target=\"_blank\"><em>docs</em></a></p>"},
      {"[a `b` c](u)", "<p><a href=\"u\" target=\"_blank\">a <code>b</code> c</a></p>"},
      {"[a](u).", "<p><a href=\"u\" target=\"_blank\">a</a>.</p>"},
      {"## [Docs](u)", "<h2 id=\"docs\"><a href=\"u\" target=\"_blank\">Docs</a></h2>"},
      {"# *All emphasised*", "<h1 id=\"all-emphasised\"><em>All emphasised</em></h1>"},
      {"# Run `make` **now**",
       "<h1 id=\"run-make-now\">Run <code>make</code> <strong>now</strong></h1>"},
      {"# Intro[^1]\n\n[^1]: n",
       "<h1 id=\"intro\">Intro<a data-id=\"1\" class=\"footnote-link\">1</a></h1>"},
      {"[Install](#install) or [ext](https://x.org#install)",
       "<p><a href=\"#install\">Install</a> or "
       "<a href=\"https://x.org#install\" target=\"_blank\">ext</a></p>"},
  };
  for (const auto& c : cases) {
    LogCapture log;
    EXPECT_EQ(renderMarkdown(c.markdown), c.html) << c.markdown;
    // Only the complaint about an unexpected node is ruled out. The log as a whole is not empty in
    // this table, since the footnote case makes the renderer report the list it passes over.
    EXPECT_EQ(log.count("unexpected type"), 0) << c.markdown;
  }
}

TEST(MarkdownToHTML, HeadingIdsAreUniqueWithinThePage) {
  // A taken id gets the first free number after the heading's own slug. With Step, Step, Step 1
  // the second heading takes "step-1", so the third, whose slug that is, becomes "step-1-1". With
  // Step 1 first, the last Step finds both "step" and "step-1" taken and becomes "step-2".
  const MarkdownCase cases[] = {
      {"# Intro\n\n## Intro\n\n### Intro",
       "<h1 id=\"intro\">Intro</h1><h2 id=\"intro-1\">Intro</h2><h3 id=\"intro-2\">Intro</h3>"},
      // A later heading whose own slug is taken moves on as well.
      {"# Step\n\n# Step\n\n# Step 1",
       "<h1 id=\"step\">Step</h1><h1 id=\"step-1\">Step</h1><h1 id=\"step-1-1\">Step 1</h1>"},
      {"# Step 1\n\n# Step\n\n# Step",
       "<h1 id=\"step-1\">Step 1</h1><h1 id=\"step\">Step</h1><h1 id=\"step-2\">Step</h1>"},
      // Headings of speaker notes are on the page too.
      {"<!-- # Plan -->\n\n# Plan",
       "<div class=\"notes invisible\"><h1 id=\"plan\">Plan</h1></div><h1 id=\"plan-1\">Plan</h1>"},
  };
  for (const auto& c : cases) EXPECT_EQ(renderMarkdown(c.markdown), c.html) << c.markdown;
}

TEST(MarkdownToHTML, ListsTablesAndRawHTML) {
  // A column's alignment is repeated as a style on each of its cells, and a plain "---" adds no
  // style. A table without rows gets no tbody. The task marker is read in either case, x or X, and
  // the label of its checkbox says in words what the tick shows.
  const MarkdownCase cases[] = {
      {"- [ ] open\n- [x] done\n- plain",
       "<ul><li class=\"task\"><input type=\"checkbox\" disabled aria-label=\"to do\"/> open</li>"
       "<li class=\"task\"><input type=\"checkbox\" checked disabled aria-label=\"done\"/> "
       "done</li>"
       "<li>plain</li></ul>"},
      {"1. [X] *done*",
       "<ol><li class=\"task\"><input type=\"checkbox\" checked disabled aria-label=\"done\"/> "
       "<em>done</em></li></ol>"},
      {"| L | C | R | N |\n|:--|:-:|--:|---|\n| 1 | 2 | 3 | 4 |",
       "<div class=\"table-box\"><table><thead><tr><th style=\"text-align: left\">L</th>"
       "<th style=\"text-align: center\">C</th><th style=\"text-align: right\">R</th><th>N</th>"
       "</tr></thead><tbody><tr><td style=\"text-align: left\">1</td>"
       "<td style=\"text-align: center\">2</td><td style=\"text-align: right\">3</td>"
       "<td>4</td></tr></tbody></table></div>"},
      {"Term\n: one\n: *two*\n\nOther\n: three",
       "<dl><dt>Term</dt><dd>one</dd><dd><em>two</em></dd><dt>Other</dt><dd>three</dd></dl>"},
      {"Press <kbd>Ctrl</kbd>+<kbd>C</kbd>.", "<p>Press <kbd>Ctrl</kbd>+<kbd>C</kbd>.</p>"},
      {"H<sub>2</sub>O and <span class=\"x\">y</span>",
       "<p>H<sub>2</sub>O and <span class=\"x\">y</span></p>"},
      {"| <b>a</b> |\n|---|",
       "<div class=\"table-box\"><table><thead><tr><th><b>a</b></th></tr></thead></table></div>"},
  };
  for (const auto& c : cases) {
    LogCapture log;
    EXPECT_EQ(renderMarkdown(c.markdown), c.html) << c.markdown;
    EXPECT_EQ(log.text(), "") << c.markdown;
  }
}

TEST(MarkdownToHTML, CodeBlocksGoToTheHighlighter) {
  LogCapture log;
  // The blank first line and the indentation belong to the code and must survive; the line break
  // before the closing fence does not. What reaches the highlighter is therefore "\n  (car x)".
  std::string html = renderMarkdown("```lisp\n\n  (car x)\n```\n");
  // The expectation comes from the highlighter itself, called with the same code and language, so
  // the test holds whether or not it can handle lisp where the test runs.
  auto expected = highlight::highlightCode("\n  (car x)", "lisp");
  if (expected) {
    // Equality also means that the renderer adds no wrapper around highlighted code.
    EXPECT_EQ(html, *expected);
  } else {
    // The plain fallback keeps the language as an attribute and the text unchanged.
    EXPECT_EQ(html, "<pre><code lang=\"lisp\">\n  (car x)</code></pre>");
    EXPECT_EQ(log.count("failed to highlight code block, falling back to plain", "lang=lisp"), 1);
  }
}

}  // namespace
}  // namespace quirel::render
