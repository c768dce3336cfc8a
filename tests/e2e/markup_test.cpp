/*
 * Renders small Markdown documents with the real command and checks the HTML for formulas,
 * callouts, emoji and code blocks. Where only the content matters, a test passes its Markdown to
 * body, which writes doc.md, renders it and returns the content part without line breaks, so that
 * expected markup can be written as one string. Tests about whole pages, collections or the log
 * run the command themselves and read the output files or err. Most checks are plain substring
 * searches, so attribute order and spacing in the expected strings matter.
 */
#include "cli_fixture.h"

namespace quirel::e2e {
namespace {

bool contains(const std::string& text, const std::string& what) {
  return text.find(what) != std::string::npos;
}

// Markup without the line breaks and indents of the page's formatting (and
// so without the line breaks of code).
std::string compact(const std::string& html) {
  std::string out;
  // A line break goes together with the spaces right after it, so "<li>\n  <div>" becomes
  // "<li><div>". Spaces within a line stay, and so do tabs, even at the start of a line. Words
  // parted only by a line break end up joined.
  for (size_t at = 0; at < html.size(); ++at) {
    if (html[at] != '\n') {
      out += html[at];
      continue;
    }
    while (at + 1 < html.size() && html[at + 1] == ' ') ++at;
  }
  return out;
}

// The rendered content of a one-file document, compacted.
class Markup : public Cli {
 protected:
  // Each call overwrites doc.md and doc.html, so a test can call this in a loop but must keep the
  // returned string if it needs an earlier result.
  std::string body(const std::string& markdown) {
    write("doc.md", markdown);
    Finished r = quirel({"render", "doc.md"});
    // An EXPECT, since the ASSERT macros return without a value and so cannot be used in a
    // function that returns a string.
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string page = read("doc.html");
    const size_t begin = page.find("<div class=\"content\">");
    const size_t end = page.find("<div class=\"footnotes\"");
    // Without both marks the whole page comes back, line breaks and all, which gives the failing
    // check something to print.
    if (begin == std::string::npos || end == std::string::npos) return page;
    return compact(page.substr(begin, end - begin));
  }
};

// One of formula and text must be set in each case: with no formula the test builds a string from
// text, which must not be null.
struct DollarCase {
  const char* markdown;
  const char* formula;  // the TeX the page carries as a formula; nullptr: none
  const char* text;     // what the text shows otherwise
};

// Dollars that read as prices, escapes and code stay text; the TeX of a
// formula is kept exactly as written, whatever Markdown would make of it.
TEST_F(Markup, DollarsMakeFormulasOnlyWhereTheyReadAsMath) {
  // The plain cases pin down the rule: a space after the opening dollar, or a space before or a
  // digit after the closing one, leaves text. In "$x$5" the 5 after the second dollar is what
  // rules the formula out.
  const DollarCase cases[] = {
      {"It costs $5 and $6 today.", nullptr, "It costs $5 and $6 today."},
      {"From $5-$6.", nullptr, "From $5-$6."},
      {"A $ sign$ alone.", nullptr, "A $ sign$ alone."},
      {"Not $x $ either.", nullptr, "Not $x $ either."},
      {"Then $x$5 is text.", nullptr, "Then $x$5 is text."},
      {"Escaped \\$x$ too.", nullptr, "Escaped $x$ too."},
      {"In code `$x$` stays.", nullptr, "<code>$x$</code>"},
      {"Nothing: $$ $$.", nullptr, "Nothing: $$ $$."},
      {"Euler: $e^{i\\pi} + 1 = 0$.", "e^{i\\pi} + 1 = 0", nullptr},
      {"Subscripts $a_1 * b_2 * c_3$ stay.", "a_1 * b_2 * c_3", nullptr},
      {"Escapes $\\{x\\} \\$ 5$ stay.", "\\{x\\} \\$ 5", nullptr},
      {"Backticks $`a$b`$ hold dollars.", "a$b", nullptr},
      {"A sum $$\\sum_i x_i$$ inside.", "\\sum_i x_i", nullptr},
      {"Over lines $a +\nb$ too.", "a +&#10;b", nullptr},
  };
  for (const DollarCase& c : cases) {
    SCOPED_TRACE(c.markdown);
    const std::string html = body(std::string(c.markdown) + "\n");
    if (c.formula != nullptr) {
      // The closing bracket before and the end tag after tie the match to the span's entire
      // content, so stray or altered characters at either end fail. A line break within a formula
      // is expected as &#10;, which compact leaves alone.
      EXPECT_TRUE(contains(html, "\">" + std::string(c.formula) + "</span>")) << html;
      // The quote is left open so that this matches both "math" and "math math-display".
      EXPECT_TRUE(contains(html, "class=\"math")) << html;
    } else {
      EXPECT_FALSE(contains(html, "class=\"math")) << html;
      EXPECT_TRUE(contains(html, c.text)) << html;
    }
  }
}

TEST_F(Markup, DisplayedFormulasStandAsBlocksNamedByTheirLineInTheFile) {
  const std::string html = body(
      "---\ntitle: Sums\n---\n\nThe sum $s$ is\n\n$$\n\\sum_{i=1}^n i\n$$\n\n"
      "```math\n\\frac{n(n+1)}{2}\n```\n\n- $$x$$\n");
  EXPECT_TRUE(contains(html, "<span class=\"math\" data-line=\"5\">s</span>")) << html;
  // The TeX between the dollars starts and ends with a line break, hence &#10; on both sides; the
  // fenced block below has only the one at its end.
  EXPECT_TRUE(contains(
      html, "<div class=\"math math-display\" data-line=\"7\">&#10;\\sum_{i=1}^n i&#10;</div>"))
      << html;
  EXPECT_TRUE(contains(
      html, "<div class=\"math math-display\" data-line=\"12\">\\frac{n(n+1)}{2}&#10;</div>"))
      << html;
  EXPECT_TRUE(contains(html, "<li><div class=\"math math-display\" data-line=\"15\">x</div></li>"))
      << html;
  // HTML allows no div within a paragraph; a browser would close the paragraph early.
  EXPECT_FALSE(contains(html, "<p><div")) << html;
}

// Only a page with a formula carries the engine; one without is as it was.
TEST_F(Markup, OnlyAPageWithAFormulaCarriesTheMathEngine) {
  // Dollars in prices and in code must not be enough to bring the engine in.
  write("plain.md", "# Plain\n\nIt costs $5 and $6, `$x$` is code.\n");
  write("math.md", "# Math\n\nIt is $x^2$.\n");
  // Both pages come from one run, so this also shows that a formula in one does not affect the
  // other.
  Finished r = quirel({"render", "plain.md", "math.md"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string plain = read("plain.html");
  const std::string math = read("math.html");
  for (const char* mark : {"katex", "mathTypeset", "KaTeX_Main"}) {
    SCOPED_TRACE(mark);
    EXPECT_FALSE(contains(plain, mark));
    EXPECT_TRUE(contains(math, mark));
  }
  // The engine's script, stylesheet and fonts, and nothing like twice that.
  EXPECT_GT(math.size(), plain.size() + 300'000);
  EXPECT_LT(math.size(), plain.size() + 700'000);
}

TEST_F(Markup, FormulasInACombinedCollectionBringTheEngineOnce) {
  write("book/_index.md", "---\ntitle: Book\n---\n\n- [One](one.md)\n- [Two](two.md)\n");
  write("book/one.md", "# One\n\nNo formula.\n");
  write("book/two.md", "# Two\n\nA formula $y$.\n");
  Finished r = quirel({"bind", "-m", "combined", "-o", "out", "book/_index.md"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string page = read("out/index.html");
  EXPECT_TRUE(contains(page, "mathTypeset"));
  // The first and last match being the same means there is no second assignment.
  EXPECT_EQ(page.find("mathTypeset = "), page.rfind("mathTypeset = "));
}

// A formula the page will show as an error is named in the log, with its
// line in the file; --strict makes that a failed run.
TEST_F(Markup, AFormulaThatDoesNotParseIsWarnedAbout) {
  write("doc.md", "---\ntitle: T\n---\n# T\n\nFine $x^2$.\n\n$$\n\\frac{1}{2\n$$\n");
  Finished r = quirel({"render", "doc.md"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(contains(r.err, "formula does not parse")) << r.err;
  EXPECT_TRUE(contains(r.err, "file=doc.md line=8")) << r.err;
  EXPECT_TRUE(contains(r.err, "never closed")) << r.err;
  // The word stands in the log just once, so the good formula draws no warning and the broken one
  // draws no second.
  EXPECT_EQ(r.err.find("formula"), r.err.rfind("formula")) << r.err;

  EXPECT_NE(quirel({"render", "--strict", "doc.md"}).status, 0);
}

// The marker as written in the source, the ending of the callout's class name, and the title shown
// to the reader.
struct CalloutCase {
  const char* marker;
  const char* kind;
  const char* title;
};

TEST_F(Markup, BlockQuotesOpenedByAMarkerBecomeCallouts) {
  // The last case shows that the marker's letter case does not matter: the class and title are
  // those of [!NOTE].
  const CalloutCase cases[] = {
      {"[!NOTE]", "note", "Note"},
      {"[!TIP]", "tip", "Tip"},
      {"[!IMPORTANT]", "important", "Important"},
      {"[!WARNING]", "warning", "Warning"},
      {"[!CAUTION]", "caution", "Caution"},
      {"[!note]", "note", "Note"},
  };
  for (const CalloutCase& c : cases) {
    SCOPED_TRACE(c.marker);
    const std::string html = body(std::string("> ") + c.marker + "\n> Keep *this* in mind.\n");
    EXPECT_TRUE(contains(html, std::string("<div class=\"callout callout-") + c.kind +
                                   "\"><p class=\"callout-title\">" + c.title +
                                   "</p><p>Keep <em>this</em> in mind.</p></div>"))
        << html;
    EXPECT_FALSE(contains(html, "blockquote")) << html;
  }
}

TEST_F(Markup, OtherBlockQuotesStayQuotes) {
  // The marker has to be alone on the quote's first line, name a known kind and not be code; each
  // case breaks one of these.
  for (const char* markdown : {"> [!NOTE] with words after it\n", "> [!HINT]\n> Not a kind.\n",
                               "> Text first\n> [!NOTE]\n", "> `[!NOTE]`\n"}) {
    SCOPED_TRACE(markdown);
    const std::string html = body(markdown);
    EXPECT_TRUE(contains(html, "<blockquote>")) << html;
    EXPECT_FALSE(contains(html, "callout")) << html;
  }
  // A marker alone makes a callout with its title only.
  EXPECT_TRUE(
      contains(body("> [!TIP]\n"),
               "<div class=\"callout callout-tip\"><p class=\"callout-title\">Tip</p></div>"));
}

TEST_F(Markup, ShortcodesBecomeEmojiOutsideCode) {
  // The time 10:30:00 holds ":30:", which has the shape of a shortcode but names no emoji. In the
  // link, the text is converted while the address keeps its colons.
  const std::string html = body(
      "# Launch :rocket:\n\nWe did it :tada: :+1: at 10:30:00, :no_such_code: stays.\n\n"
      "In code `:tada:` stays.\n\n```\n:tada:\n```\n\nA [link "
      ":smile:](https://example.org/:tada:).\n");
  EXPECT_TRUE(contains(html, "Launch \xF0\x9F\x9A\x80</h1>")) << html;
  EXPECT_TRUE(contains(html, "We did it \xF0\x9F\x8E\x89 \xF0\x9F\x91\x8D")) << html;
  EXPECT_TRUE(contains(html, "at 10:30:00, :no_such_code: stays.")) << html;
  EXPECT_TRUE(contains(html, "<code>:tada:</code>")) << html;
  EXPECT_TRUE(contains(html, "<span>:tada:</span></span></code></pre>")) << html;
  EXPECT_TRUE(contains(html, "https://example.org/:tada:\"")) << html;
  EXPECT_TRUE(contains(html, "link \xF0\x9F\x98\x84</a>")) << html;
}

// The code's own markup, from its <pre> on.
std::string preOf(const std::string& html, size_t from = 0) {
  const size_t begin = html.find("<pre", from);
  const size_t end = html.find("</pre>", begin);
  // The 6 is the length of the end tag, which is kept in the result.
  return begin == std::string::npos ? "" : html.substr(begin, end + 6 - begin);
}

TEST_F(Markup, CodeBlockExtrasLeaveTheHighlightingAsItWas) {
  const std::string code = "package main\n\nfunc main() {\n\tprintln(\"hi\")\n}\n";
  const std::string plain = preOf(body("```go\n" + code + "```\n"));
  // The run stops here if the baseline has no colours, since comparing the other blocks with it
  // would then say nothing about highlighting.
  ASSERT_TRUE(contains(plain, "style=\"color:")) << "highlighted: " << plain;

  const std::string titled = body("```go title=\"main.go\"\n" + code + "```\n");
  EXPECT_TRUE(contains(titled, "<div class=\"code-title\">main.go</div><pre")) << titled;
  // The title stands before the pre element, so preOf leaves it out and the rest must match
  // exactly.
  EXPECT_EQ(preOf(titled), plain);

  for (const char* info : {"go {.numberLines}", "go linenos", "{.go .numberLines}"}) {
    SCOPED_TRACE(info);
    const std::string numbered = preOf(body("```" + std::string(info) + "\n" + code + "```\n"));
    EXPECT_TRUE(numbered.starts_with("<pre class=\"numbered\" ")) << numbered;
    // Cuts the 17 characters of the class attribute and its leading space out after the 4 of
    // "<pre"; what remains must be the plain block.
    EXPECT_EQ(numbered.substr(0, 4) + numbered.substr(4 + 17), plain);
  }

  for (const char* info : {"go hl_lines=\"2-4\"", "go {2-4}", "go hl_lines=\"2 3 4\""}) {
    SCOPED_TRACE(info);
    const std::string marked = preOf(body("```" + std::string(info) + "\n" + code + "```\n"));
    size_t count = 0;
    for (size_t at = marked.find("class=\"marked\""); at != std::string::npos;
         at = marked.find("class=\"marked\"", at + 1)) {
      ++count;
    }
    EXPECT_EQ(count, 3u) << marked;
    EXPECT_TRUE(contains(marked,
                         "<span class=\"marked\" style=\"display:flex;\"><span><span "
                         "style=\"color:#d73a49\">func"))
        << marked;
  }

  // An info string whose extras do not read is the language as before.
  EXPECT_FALSE(contains(body("```go hl_lines=\"x\"\n" + code + "```\n"), "marked"));
}

}  // namespace
}  // namespace quirel::e2e
