/*
 * Parses HTML with Gumbo, writes the tree back as XHTML and compares the text. asXhtml covers the
 * plain path without rules; one test passes a callback that edits elements on the way, and another
 * gathers ids from the tree. Only the children of body are written, so the expected strings have
 * no body tag.
 */
#include "epub/xhtml_writer.h"

#include <gtest/gtest.h>

namespace quirel::epub {
namespace {

std::string asXhtml(std::string_view html) {
  ParsedHtml parsed(html);
  return writeChildren(parsed.body());
}

struct Case {
  const char* html;
  const char* xhtml;
};

TEST(XhtmlWriter, WritesWellFormedXmlFromAnyHtml) {
  // An attribute without a value gets an empty one, and an attribute whose name XML forbids, such
  // as 1a, is dropped while its neighbour b stays. Comments and scripts vanish with their content.
  const Case cases[] = {
      {"<p>a<br>b</p>", "<p>a<br/>b</p>"},
      {"<img src=a.png alt=x>", "<img src=\"a.png\" alt=\"x\"/>"},
      {"<input type=checkbox checked disabled>",
       "<input type=\"checkbox\" checked=\"\" disabled=\"\"/>"},
      // Named entities XML does not know become their characters.
      {"<p>a&nbsp;b &copy; &lt;tag&gt; &amp;</p>", "<p>a\u00a0b \u00a9 &lt;tag&gt; &amp;</p>"},
      {"<p title='say \"hi\"'>x</p>", "<p title=\"say &quot;hi&quot;\">x</p>"},
      // An element left open is closed where HTML closes it.
      {"<ul><li>one<li>two</ul>", "<ul><li>one</li><li>two</li></ul>"},
      {"<p>a<!-- hidden -->b</p>", "<p>ab</p>"},
      {"<p>a</p><script>alert(1)</script>", "<p>a</p>"},
      {"<p 1a=x b=y>t</p>", "<p b=\"y\">t</p>"},
      // Gumbo shows a control character as the replacement character.
      {"<p>bell\x07here</p>", "<p>bell\uFFFDhere</p>"},
      {"<p>a<custom-box>b</custom-box></p>", "<p>a<custom-box>b</custom-box></p>"},
  };
  for (const Case& c : cases) EXPECT_EQ(asXhtml(c.html), c.xhtml) << c.html;
}

TEST(XhtmlWriter, DrawingsAndFormulasGetTheirNamespaces) {
  // The attribute viewbox has to come out as viewBox, since names in XML are case-sensitive. Only
  // the svg root declares the namespaces; the circle inherits them.
  EXPECT_EQ(
      asXhtml("<svg viewbox='0 0 1 1'><circle r=1></circle></svg>"),
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "viewBox=\"0 0 1 1\"><circle r=\"1\"/></svg>");
  EXPECT_EQ(asXhtml("<math><mi>x</mi></math>"),
            "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><mi>x</mi></math>");
}

// With 20,000 spans open at once, a writer that called itself for each level could run out of
// stack.
TEST(XhtmlWriter, NestingDeeperThanAnyStackStaysIterative) {
  std::string opened;
  std::string closed;
  for (int i = 0; i < 20000; ++i) {
    opened += "<span>";
    closed += "</span>";
  }
  EXPECT_EQ(asXhtml(opened + "x"), opened + "x" + closed);
}

TEST(XhtmlWriter, RulesRewriteUnwrapDropAndReplaceElements) {
  ParsedHtml parsed(
      "<p><a href=x>link</a> <em>gone</em> <img src=i alt=a> <b class=k>kept</b></p>");
  // Returning nullopt leaves an element as it is, which is how the p survives.
  const std::string xhtml =
      writeChildren(parsed.body(), [](const GumboElement& element) -> std::optional<ElementEdit> {
        switch (element.tag) {
          case GUMBO_TAG_A:
            return ElementEdit{ElementEdit::Action::Unwrap, {}, {}, {}};
          case GUMBO_TAG_EM:
            // Drop takes the content too, while Unwrap keeps it. The blanks on both sides of the
            // em stay, hence the two blanks after "link".
            return ElementEdit{ElementEdit::Action::Drop, {}, {}, {}};
          case GUMBO_TAG_IMG:
            return ElementEdit{ElementEdit::Action::Replace, {}, {}, "[a]"};
          case GUMBO_TAG_B:
            // The given attributes replace the old ones, so class=k is gone from the result.
            return ElementEdit{ElementEdit::Action::Rewrite, "strong", {{"epub:type", "x"}}, {}};
          default:
            return std::nullopt;
        }
      });
  EXPECT_EQ(xhtml, "<p>link  [a] <strong epub:type=\"x\">kept</strong></p>");
}

TEST(XhtmlWriter, CollectsEveryId) {
  ParsedHtml parsed("<h1 id=a>x</h1><div><p id=b>y</p></div>");
  std::vector<std::string> ids;
  collectIds(parsed.body(), ids);
  // Sorting keeps the test free of the order in which collectIds visits the tree.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace quirel::epub
