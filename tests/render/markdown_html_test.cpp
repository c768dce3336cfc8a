// The node renderer on trees that the Markdown parser builds, so that the
// markup holds for the shapes real documents produce.
#include <gtest/gtest.h>

#include <string>

#include "highlight/highlight.h"
#include "log_capture.h"
#include "markdown/parse.h"
#include "render/html.h"

namespace quirel::render {
namespace {

using testing::LogCapture;

std::string renderMarkdown(std::string_view markdown, const images::EncodedImages& images = {},
                           int section = 0) {
  auto tree = markdown::parse(markdown, markdown::Syntax::WithFootnotes);
  return generateHTML(*tree, images, section);
}

struct MarkdownCase {
  const char* markdown;
  const char* html;
};

TEST(MarkdownToHTML, Markup) {
  const MarkdownCase cases[] = {
      {"One *two* three", "<p>One <em>two</em> three</p>"},
      {"**x** y", "<p><strong>x</strong> y</p>"},
      {"~~gone~~ now", "<p><del>gone</del> now</p>"},
      {"*one **two** three*", "<p><em>one </em><strong>two</strong><em> three</em></p>"},
      {"[site](https://x.org)", "<p><a href=\"https://x.org\" target=\"_blank\">site</a></p>"},
      {"[*site*](https://x.org)", "<p><em>site</em></p>"},
      {"Visit https://x.org now",
       "<p>Visit <a href=\"https://x.org\" target=\"_blank\">https://x.org</a> now</p>"},
      {"> quoted", "<quote><p>quoted</p></quote>"},
      {"- one\n- two", "<ul><li>one</li><li>two</li></ul>"},
      {"1. one\n2. two", "<ol><li>one</li><li>two</li></ol>"},
      {"- a\n  - b", "<ul><li>a<ul><li>b</li></ul></li></ul>"},
      {"| A |\n|---|\n| 1 |",
       "<table><thead><tr><th>A</th></tr></thead><tbody><tr><td>1</td></tr></tbody></table>"},
      {"# Intro", "<h1 id=\"intro\">Intro</h1>"},
      {"# Intro\n\n# Intro", "<h1 id=\"intro\">Intro</h1><h1 id=\"intro\">Intro</h1>"},
      {"## !!!", "<h2 id=\"\">!!!</h2>"},
      {"## Use `x` here", "<h2 id=\"use\">Use</h2><h2 id=\"x\">x</h2><h2 id=\"here\">here</h2>"},
      {"# *Intro*", "<em>Intro</em>"},
      {"## Setup {#install}", "<h2 id=\"setup\">Setup</h2>"},
      {"#NoHeading", "<p>#NoHeading</p>"},
      {"`<b>`", "<p><code>&lt;b&gt;</code></p>"},
      {"`a<b`", "<p><code>a&lt;b</code></p>"},
      {"x < y & z", "<p>x &lt; y &amp; z</p>"},
      {"&lt;b&gt; &amp; &copy;", "<p>&lt;b&gt; &amp; \xC2\xA9</p>"},
      {"<div>raw & <b>bold</b></div>", "<div>raw & <b>bold</b></div>\n"},
      {"a\\\nb", "<p>a<br/>b</p>"},
      {"***", "<hr/>"},
      {"<!-- say *hello* -->", "<div class=\"notes invisible\"><p>say <em>hello</em></p></div>"},
      {"<!---->", "<div class=\"notes invisible\"></div>"},
      {"<!-- x --->-> -->", "<div class=\"notes invisible\"><p>x</p></div>"},
      {"<!-- one <!-- two --> three -->",
       "<div class=\"notes invisible\"><p>one  two  three</p></div>"},
  };
  for (const auto& c : cases) {
    LogCapture log;
    EXPECT_EQ(renderMarkdown(c.markdown), c.html) << c.markdown;
    EXPECT_EQ(log.text(), "") << c.markdown;
  }
}

TEST(MarkdownToHTML, NotesBlockParsesWithoutFootnotesAndKeepsImagesAndSection) {
  LogCapture log;
  images::EncodedImages encoded{{"outer.png", "data:image/png;base64,AA=="}};
  std::string html = renderMarkdown(
      "![o](outer.png)\n\n<!--\nnote[^1] ![i](inner.png)\n\n[^1]: hidden\n-->\n", encoded, 2);
  EXPECT_EQ(html,
            "<p><div><figure><img src=\"data:image/png;base64,AA==\" alt=\"o\"/><figcaption>o"
            "</figcaption></figure></div></p>"
            // Without footnotes the definition is a link reference.
            "<div class=\"notes invisible\"><p>note<a href=\"hidden\" target=\"_blank\">^1</a> "
            "<div><figure><img src=\"inner.png\" alt=\"i\"/><figcaption>i</figcaption>"
            "</figure></div></p></div>");
  EXPECT_EQ(log.count("image not pre-encoded, defaulting to original src", "img=inner.png"), 1);
}

TEST(MarkdownToHTML, FootnoteReferencesBecomeLinks) {
  const char* markdown = "a[^x] b[^y]\n\n[^x]: first\n[^y]: second\n";
  {
    LogCapture log;
    EXPECT_EQ(renderMarkdown(markdown),
              "<p>a<a data-id=\"1\" class=\"footnote-link\">1</a> b"
              "<a data-id=\"2\" class=\"footnote-link\">2</a></p>");
    EXPECT_EQ(log.count("ignoring footnotes list"), 1);
  }
  LogCapture log;
  EXPECT_EQ(renderMarkdown(markdown, {}, 3),
            "<p>a<a data-id=\"3-1\" class=\"footnote-link\">1</a> b"
            "<a data-id=\"3-2\" class=\"footnote-link\">2</a></p>");
}

TEST(MarkdownToHTML, DefinitionList) {
  LogCapture log;
  std::string html = renderMarkdown("Term\n: meaning\n");
  EXPECT_EQ(log.count("unknown list flag", "flag=18"), 2);
  EXPECT_EQ(html.find("<ul>"), std::string::npos);
  EXPECT_NE(html.find("<li>"), std::string::npos) << html;
}

TEST(MarkdownToHTML, InlineHTMLIsDroppedWithItsTextKept) {
  LogCapture log;
  EXPECT_EQ(renderMarkdown("a <span>b</span> c"), "<p>a b c</p>");
  EXPECT_EQ(log.count("unexpected type", "type=HTMLSpan"), 2);
}

TEST(MarkdownToHTML, CodeBlocksGoToTheHighlighter) {
  LogCapture log;
  std::string html = renderMarkdown("```lisp\n  (car x)\n```\n");
  auto expected = highlight::highlightCode("(car x)", "lisp");
  if (expected) {
    EXPECT_EQ(html, *expected);
  } else {
    EXPECT_EQ(html, "<pre><code lang=\"lisp\">(car x)</code></pre>");
    EXPECT_EQ(log.count("failed to highlight code block, falling back to plain", "lang=lisp"), 1);
  }
}

}  // namespace
}  // namespace quirel::render
