/*
 * Checks that the template engine escapes a value according to the place it is inserted, be it
 * text, attribute, URL, script or style. Each check wraps a small body in a template, executes it
 * with a fixed set of values and compares the complete output, so changes to the surrounding
 * markup show up too. The later tests cover what happens to comments written in the template and
 * how the context moves on from one element to the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "page/template.h"

namespace quirel::page {
namespace {

// Executes one template body with .X set to the given text and .H, .C, .J to
// trusted HTML, CSS and script.
std::string run(std::string_view body, std::string_view x) {
  TemplateSet set;
  auto parsed = parseTemplates(set, "t.tmpl", "{{define \"t\"}}" + std::string(body) + "{{end}}");
  EXPECT_TRUE(parsed) << parsed.error().message;
  Value data;
  data.kind = ValueKind::record;
  // With no kind given this is plain text, which gets escaped everywhere. The three values below
  // carry a kind, and that kind spares them only in its own context: the CSS value keeps its >
  // inside a style element but gets &gt; inside a paragraph.
  data.add("X", Value::ofText(x));
  data.add("H", Value::ofText("<b>bold</b>", ValueKind::html));
  data.add("C", Value::ofText("p > a { color: red }", ValueKind::css));
  data.add("J", Value::ofText("if (a < b) go();", ValueKind::script));
  auto out = executeTemplate(set, "t", data);
  EXPECT_TRUE(out) << out.error().message;
  // A failed execution is already reported above; the empty string lets the caller's comparison go
  // on without reading a missing result.
  return out ? *out : "";
}

// One insertion: where labels the row in failure messages, body is the template text, x the value
// of .X and want the whole output. Rows that insert .H, .C or .J leave x empty.
struct escapeCase {
  const char* where;
  const char* body;
  const char* x;
  const char* want;
};

TEST(Escaping, DependsOnWhereTheValueStands) {
  const escapeCase cases[] = {
      {"content", "<p>{{.X}}</p>", "a<b>&\"'+\0z",
       "<p>a&lt;b&gt;&amp;&#34;&#39;&#43;\xEF\xBF\xBDz</p>"},
      {"title", "<title>{{.X}}</title>", "It's <i>", "<title>It&#39;s &lt;i&gt;</title>"},
      {"textarea", "<textarea>{{.X}}</textarea>", "</textarea>",
       "<textarea>&lt;/textarea&gt;</textarea>"},
      {"quoted attribute", "<p class=\"{{.X}}\">", "a\" onclick=\"x",
       "<p class=\"a&#34; onclick=&#34;x\">"},
      {"single-quoted attribute", "<p class='{{.X}}'>", "it's", "<p class='it&#39;s'>"},
      {"unquoted attribute", "<p class={{.X}}>", "a b=c", "<p class=a&#32;b&#61;c>"},
      {"href javascript", "<a href=\"{{.X}}\">", "javascript:alert(1)", "<a href=\"#Unsafe\">"},
      {"href scheme in capitals", "<a href=\"{{.X}}\">", "JavaScript:x", "<a href=\"#Unsafe\">"},
      {"href drive letter", "<a href=\"{{.X}}\">", "C:\\notes\\a.html", "<a href=\"#Unsafe\">"},
      {"href empty scheme", "<a href=\"{{.X}}\">", ":x", "<a href=\"#Unsafe\">"},
      {"href mailto", "<a href=\"{{.X}}\">", "mailto:a@b.c", "<a href=\"mailto:a@b.c\">"},
      {"href https", "<a href=\"{{.X}}\">", "HTTPS://x.org/a?b=1&c",
       "<a href=\"HTTPS://x.org/a?b=1&amp;c\">"},
      {"href relative with space", "<a href=\"{{.X}}\">", "part one.html",
       "<a href=\"part%20one.html\">"},
      {"href colon after slash", "<a href=\"{{.X}}\">", "a/b:c.html", "<a href=\"a/b:c.html\">"},
      {"href keeps valid escapes", "<a href=\"{{.X}}\">", "a%20b%zz", "<a href=\"a%20b%25zz\">"},
      {"href non-ASCII and quotes", "<a href=\"{{.X}}\">", "é'()", "<a href=\"%c3%a9%27%28%29\">"},
      {"src", "<img src=\"{{.X}}\">", "data:x", "<img src=\"#Unsafe\">"},
      {"url after a prefix", "<a href=\"/docs/{{.X}}\">", "javascript:x",
       "<a href=\"/docs/javascript:x\">"},
      {"url in the query", "<a href=\"/s?q={{.X}}\">", "a&b c/d",
       "<a href=\"/s?q=a%26b%20c%2fd\">"},
      {"script code", "<script>var t = {{.X}};</script>", "</script>\"\\\n",
       "<script>var t = \"\\u003c\\u002fscript\\u003e\\u0022\\\\\\u000a\";</script>"},
      {"script string", "<script>var t = 'a{{.X}}';</script>", "'&",
       "<script>var t = 'a\\u0027\\u0026';</script>"},
      {"script line separator", "<script>var t = {{.X}};</script>",
       "a\xE2\x80\xA8"
       "b",
       "<script>var t = \"a\\u2028b\";</script>"},
      {"event handler", "<button onclick=\"f({{.X}})\">", "a\"b",
       "<button onclick=\"f(&#34;a\\u0022b&#34;)\">"},
      {"style safe", "<style>p { color: {{.X}} }</style>", "red",
       "<style>p { color: red }</style>"},
      {"style unsafe", "<style>p { color: {{.X}} }</style>", "red; background: url(x)",
       "<style>p { color: #Unsafe }</style>"},
      {"style string", "<style>p::after { content: \"{{.X}}\" }</style>", "\"}",
       "<style>p::after { content: \"\\22 \\7d \" }</style>"},
      {"style attribute", "<p style=\"color: {{.X}}\">", "expression(x)",
       "<p style=\"color: #Unsafe\">"},
      {"html comment", "<!-- {{.X}} -->a", "secret", "a"},
      {"trusted html in content", "<div>{{.H}}</div>", "", "<div><b>bold</b></div>"},
      {"trusted html in title", "<title>{{.H}}</title>", "",
       "<title>&lt;b&gt;bold&lt;/b&gt;</title>"},
      {"trusted css in style", "<style>{{.C}}</style>", "", "<style>p > a { color: red }</style>"},
      {"trusted css in content", "<p>{{.C}}</p>", "", "<p>p &gt; a { color: red }</p>"},
      {"trusted script in script", "<script>{{.J}}</script>", "",
       "<script>if (a < b) go();</script>"},
      {"tag name", "<{{.X}}>", "div onclick=x", "<Unsafe>"},
      {"attribute name", "<p {{.X}}=\"1\">", "onclick", "<p Unsafe=\"1\">"},
  };
  // The content row is recognised by its label, so renaming it would lose the explicit length of
  // 10. Its ninth byte is the NUL, expected in the output as the replacement character EF BF BD.
  for (const auto& c : cases) {
    // The content case holds a NUL, which a C string would cut short.
    std::string x = std::string(c.where) == "content" ? std::string("a<b>&\"'+\0z", 10) : c.x;
    EXPECT_EQ(run(c.body, x), c.want) << c.where;
  }
}

TEST(Escaping, TemplateCommentsAreDropped) {
  // HTML comments and the template's own script comments never reach the
  // page; the line break ending a line comment stays, and so do comment
  // markers inside strings and regular expressions.
  EXPECT_EQ(run("<p>a<!-- note -->b</p>", ""), "<p>ab</p>");
  // Only the comment itself goes: the blank before it remains, and the kept line break still
  // separates the two statements for the script parser.
  EXPECT_EQ(run("<script>a(); // note\nb(); /* more */c();</script>", ""),
            "<script>a(); \nb(); c();</script>");
  EXPECT_EQ(run("<script>var s = \"// kept\", r = /\\/* kept/; x = a / b; // gone\n</script>", ""),
            "<script>var s = \"// kept\", r = /\\/* kept/; x = a / b; \n</script>");
  // Comments inside inserted values stay.
  EXPECT_EQ(run("<script>{{.J}}</script><style>{{.C}}</style>", ""),
            "<script>if (a < b) go();</script><style>p > a { color: red }</style>");
  // A stylesheet comment in the template stays: only scripts lose theirs.
  EXPECT_EQ(run("<style>/* c */ p {}</style>", ""), "<style>/* c */ p {}</style>");
}

TEST(Escaping, ContextFollowsTheTemplateAcrossElements) {
  // After the script ends, text is content again; after the attribute's
  // closing quote, the next value is content too.
  EXPECT_EQ(run("<script>x = 1;</script><p title=\"{{.X}}\">{{.X}}</p>", "<'>"),
            "<script>x = 1;</script><p title=\"&lt;&#39;&gt;\">&lt;&#39;&gt;</p>");
  EXPECT_EQ(run("<SCRIPT>a = {{.X}}</SCRIPT >{{.X}}", "<"),
            "<SCRIPT>a = \"\\u003c\"</SCRIPT >&lt;");
}

}  // namespace
}  // namespace quirel::page
