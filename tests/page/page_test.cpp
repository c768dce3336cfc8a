/*
 * Renders fragments and whole pages from settings and content, then checks the HTML text, and
 * tests the stylesheet rewriting behind font embedding on its own. The page tests go through
 * renderFragment or renderDocument with a fixture that supplies settings, a scratch directory for
 * override files and a captured log. Many comparisons run on a whitespace-collapsed copy of the
 * output, while assets that must arrive unchanged are looked up in the raw output. The InlineFonts
 * tests call inlineFonts directly with a lookup function in place of the built-in font files, so
 * they need neither settings nor files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/base64.h"
#include "log/log.h"
#include "page/builtin_files.h"
#include "page/fonts.h"
#include "page/page.h"
#include "page/paged.h"
#include "scratch_dir.h"
#include "settings/config.h"

namespace quirel::page {
namespace {

namespace fs = std::filesystem;

// Gives each test its own settings, scratch directory and log text, so that an override file or a
// warning from one test cannot show up in another.
class Pages : public ::testing::Test {
 protected:
  Config config;
  void SetUp() override {
    // Embedding is switched on here, so a test that wants the font addresses left in the
    // stylesheet has to switch it off itself before rendering.
    config.EmbedFonts = true;
    dir_ = quirel::test_support::makeScratchDir("pages");
    // The log is reset before the capture starts, so log_ holds only what this test causes. The
    // log writes through the address of log_, which is why TearDown resets it again before the
    // string goes away with the fixture.
    log::resetForTesting();
    log::captureForTesting(&log_);
  }
  void TearDown() override {
    log::resetForTesting();
    fs::remove_all(dir_);
  }
  // Returns the full path as a string, ready to be put in a settings field. The name may contain
  // directories, as in "t/frontmatter.tmpl", so the parents are created first.
  std::string write(const std::string& name, std::string_view text) {
    fs::path p = dir_ / name;
    fs::create_directories(p.parent_path());
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete when its path is returned. Binary mode keeps line ends as given, which matters
    // where the content is compared exactly.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }

  fs::path dir_;
  std::string log_;
};

// Works in two passes: the first drops line breaks, repeated spaces and spaces after a tag, the
// second drops a space before a tag. "<p>\n  a  b </p>" becomes "<p>a b </p>" and then "<p>a
// b</p>". A line break is removed without leaving a space, so "a\nb" turns into "ab". Expected
// strings must be written in this form, and scripts or stylesheets are better searched in the raw
// output.
std::string collapse(std::string_view html) {
  // Drops the white space between tags, which carries no meaning in a page.
  std::string out;
  for (std::size_t i = 0; i < html.size(); ++i) {
    if (html[i] == '\n' || (html[i] == ' ' && (out.empty() || out.back() == '>' ||
                                               out.back() == '\n' || out.back() == ' '))) {
      continue;
    }
    out += html[i];
  }
  std::string tidy;
  for (std::size_t i = 0; i < out.size(); ++i) {
    // One character of lookahead is enough, since the first pass has already reduced runs of
    // spaces to a single one.
    if (out[i] == ' ' && i + 1 < out.size() && out[i + 1] == '<') continue;
    tidy += out[i];
  }
  return tidy;
}

TEST_F(Pages, FrontMatterFragment) {
  pageContent content;
  // The ampersand here and the angle brackets in the description show that text fields are escaped
  // on output. The field left unset still yields its empty span between author and date.
  content.frontMatter.Author = "Ann & Bo";
  content.frontMatter.Date = "2024";
  content.frontMatter.Description = "Line <two>";
  auto out = renderFragment(config, "frontmatter", content);
  ASSERT_TRUE(out) << out.error().message;
  EXPECT_EQ(
      collapse(*out),
      "<div class=\"frontmatter\"><div><span>Ann &amp; Bo</span><span></span><span>2024</span>"
      "</div><p class=\"notes invisible\">Line &lt;two&gt;</p></div>");
}

TEST_F(Pages, CoverFragment) {
  pageContent content;
  content.frontMatter.Title = "Guide";
  // Two kinds of path are covered: a space is percent-encoded in the link, while a path beginning
  // with "C:", which reads like a URL scheme, is replaced by "#Unsafe". The section's name is
  // shown in both cases.
  content.frontMatter.Sections =
      std::vector<Section>{{"Part one", "part one.html"}, {"Evil", "C:\\x.html"}};
  auto out = renderFragment(config, "cover", content);
  ASSERT_TRUE(out) << out.error().message;
  std::string cover = collapse(*out);
  // A fragment starts directly with its own element, without doctype or head, and the front matter
  // block is nested in the cover after the heading.
  EXPECT_TRUE(cover.starts_with("<div class=\"cover\"><h1>Guide</h1><div class=\"frontmatter\">"))
      << cover;
  EXPECT_NE(cover.find("<h2>Sections</h2><ol><li><a href=\"part%20one.html\">Part one</a></li>"
                       "<li><a href=\"#Unsafe\">Evil</a></li></ol></div>"),
            std::string::npos)
      << cover;

  // Resets the front matter and then assigns a list without entries. The heading and the list are
  // still written, only empty, so the cover keeps its structure.
  content.frontMatter = {};
  content.frontMatter.Sections = std::vector<Section>{};
  cover = collapse(*renderFragment(config, "cover", content));
  EXPECT_NE(cover.find("<h1></h1>"), std::string::npos) << cover;
  EXPECT_NE(cover.find("<ol></ol>"), std::string::npos) << cover;
}

TEST_F(Pages, UnknownTemplateIsAnError) {
  // An override file adds to the built-in set; a name in neither is unknown.
  write("t/frontmatter.tmpl", "{{define \"other\"}}x{{end}}");
  // The setting is a pattern, not a single file. The matched file is called frontmatter.tmpl but
  // defines "other", and what counts for the lookup is the name in the define.
  config.TemplatePath = (dir_ / "t" / "*").string();
  auto out = renderFragment(config, "nowhere", {});
  ASSERT_FALSE(out);
  EXPECT_TRUE(out.error().message.ends_with("is undefined")) << out.error().message;
  // The pattern matched a file, so loading had nothing to warn about; the failure is reported
  // through the returned error alone.
  EXPECT_EQ(log_, "");
}

TEST_F(Pages, DocumentSkeleton) {
  config.EmbedFonts = false;
  pageContent content;
  // Set to a different text than content.Title so that a page taking its title from the wrong
  // field would fail.
  content.frontMatter.Title = "not the page's title";
  content.Title = "It's mine";
  content.Body = "<h1 id=\"x\">X</h1>";
  content.ToC = "<div class=\"toc\">toc</div>";
  auto out = renderDocument(config, content);
  ASSERT_TRUE(out) << out.error().message;
  std::string page = collapse(*out);
  // Checked as a prefix, not as separate finds, which fixes the order of the head's first elements
  // and leaves no room for others between them.
  EXPECT_TRUE(
      page.starts_with("<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"UTF-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                       "<meta name=\"color-scheme\" content=\"light dark\">"
                       "<link rel=\"icon\" type=\"image/x-icon\" href=\"data:image/svg+xml,"))
      << page.substr(0, 300);
  // Searches the collapsed page and names the missing part on failure. It uses EXPECT, so one
  // missing part does not hide the others.
  auto has = [&](std::string_view part) { EXPECT_NE(page.find(part), std::string::npos) << part; };
  // The style element follows the title at once, and the apostrophe is escaped as it is in the
  // data-title attribute below.
  has("<title>It&#39;s mine</title><style>");
  has("window.PagedConfig = { auto: false };");
  // One long match from the body tag to the first button pins the order and nesting of the page's
  // parts. With no footnotes the footnotes block is still there but empty, and the notes and board
  // blocks start out invisible.
  has("<body onload=\"init()\"><div class=\"progress\"></div><header></header>"
      "<div class=\"toc\">toc</div><main data-title=\"It&#39;s mine\" data-page-break=\"h2\" "
      "data-print-notes=\"no\"><div class=\"content\"><h1 id=\"x\">X</h1></div>"
      "<div class=\"footnotes\" id=\"footnotes\"></div>"
      "<div id=\"board-notes\" class=\"invisible\"><h2>Notes</h2></div></main>"
      "<div id=\"board\" class=\"invisible\"><textarea aria-label=\"Board\"></textarea></div>"
      "<footer><div class=\"button-holder\"><button id=\"btnContents\" "
      "onclick=\"toggleContents()\"");
  for (auto button : {"btnPrint\" onclick=\"printDocument()\" title=\"Print\" aria-label=\"Print\"",
                      "btnBoard\" onclick=\"toggleBoard()\" title=\"Board (b)\"",
                      "btnNotes\" onclick=\"toggleNotes()\" title=\"Speaker notes (n)\"",
                      "btnFullscreen\" onclick=\"setFullscreen()\" title=\"Full screen (f)\"",
                      "btnPresenter\" onclick=\"togglePresenter()\" title=\"Presenter view (p)\""})
    has(button);
  // The polyfill's loader is the body's last element: nothing stands after the body.
  has("</footer><script>");
  EXPECT_TRUE(page.ends_with("</script></body></html>")) << page.substr(page.size() - 100);
  // The search for absent parts is limited to the body, because the stylesheets in the head may
  // use the same class names in their selectors and would then match.
  auto bodyStart = page.find("<body");
  std::string body = page.substr(bodyStart, page.find("</body>") - bodyStart);
  EXPECT_EQ(body.find("collection-title"), std::string::npos);
  EXPECT_EQ(body.find("endnotes"), std::string::npos);
  EXPECT_EQ(page.find("name=\"author\""), std::string::npos);

  // The stylesheets, both scripts, in their places and unchanged.
  for (auto name : {"assets/styles/base.css", "assets/scripts/script.js"})
    EXPECT_NE(out->find(*readBuiltin(name)), std::string::npos) << name;
  // The raw output is used because collapsing would change the assets. Joining the three pieces
  // into one search string proves that they are adjacent and in this order: web rules, paper rule,
  // print rules.
  EXPECT_NE(out->find(std::string(*readBuiltin("assets/styles/web.css")) +
                      "@media print{@page{size:A4}}" +
                      std::string(*readBuiltin("assets/styles/print.css"))),
            std::string::npos);
  // An empty path asks for the built-in polyfill, so this is the script that a page without an
  // override must end with.
  EXPECT_NE(out->find("<script>" + *loadPagedScript("") + "</script>\n</body>"), std::string::npos);
}

// Fills the parts that the skeleton test expects to be absent, and leaves the title out to see its
// fallback.
TEST_F(Pages, DocumentOptionalParts) {
  pageContent content;
  content.frontMatter.CollectionTitle = "Hand<book>";
  content.frontMatter.Author = "Ada \"Brook\" <ab>";
  content.Footnotes = "<ol><li>note</li></ol>";
  config.EmbedFonts = false;
  std::string page = collapse(*renderDocument(config, content));
  // The fallback appears only in the title element; the data-title attribute of main, checked
  // below, stays empty.
  EXPECT_NE(page.find("<title>untitled</title>"), std::string::npos);
  // Inside an attribute the double quotes must be escaped too, or the value would end after "Ada
  // ".
  EXPECT_NE(page.find("<meta name=\"author\" content=\"Ada &#34;Brook&#34; &lt;ab&gt;\">"),
            std::string::npos)
      << page.substr(0, 600);
  EXPECT_NE(page.find("<main data-title=\"\" data-page-break=\"h2\" data-print-notes=\"no\">"
                      "<div class=\"collection-title\"><a href=\"index.html\">"
                      "Hand&lt;book&gt;</a></div><div class=\"content\">"),
            std::string::npos);
  EXPECT_NE(page.find("<div class=\"footnotes\" id=\"footnotes\"><ol><li>note</li></ol></div>"),
            std::string::npos);
  // The same notes are written twice, once in the footnotes block and again under an Appendix
  // heading. Unlike the footnotes block, this second one is left out altogether when there are no
  // notes.
  EXPECT_NE(page.find("<div class=\"endnotes\" id=\"endnotes\"><h2>Appendix</h2>"
                      "<ol><li>note</li></ol></div></main>"),
            std::string::npos);
}

// The print settings reach the page as the print stylesheet reads them:
// the paper as a page rule before it, the rest as attributes of main.
TEST_F(Pages, PrintSettingsReachThePage) {
  using settings::PageBreak;
  // Holds the settings of one render, the page rule expected from its paper and the attributes
  // expected on main.
  struct Case {
    PageBreak pageBreak;
    settings::Paper paper;
    bool combined;
    bool printNotes;
    const char* rule;
    const char* main;
  };
  // Auto depends on whether the page is combined: h2 for a single page, h1 for a combined one. An
  // explicit choice ignores that, so H2 stays h2 on a combined page and H1 stays h1 on a single
  // one. A default paper gives A4, and a true second member adds "landscape" after the size.
  const Case cases[] = {
      {PageBreak::Auto,
       {},
       false,
       false,
       "@page{size:A4}",
       "data-page-break=\"h2\" data-print-notes=\"no\""},
      {PageBreak::Auto,
       {},
       true,
       false,
       "@page{size:A4}",
       "data-page-break=\"h1\" data-print-notes=\"no\""},
      {PageBreak::None,
       {"letter", true},
       true,
       true,
       "@page{size:letter landscape}",
       "data-page-break=\"none\" data-print-notes=\"yes\""},
      {PageBreak::H2,
       {"A5", false},
       true,
       false,
       "@page{size:A5}",
       "data-page-break=\"h2\" data-print-notes=\"no\""},
      {PageBreak::H1,
       {"A4", true},
       false,
       false,
       "@page{size:A4 landscape}",
       "data-page-break=\"h1\" data-print-notes=\"no\""},
  };
  config.EmbedFonts = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.main);
    // The settings object is shared by the cases, so each turn assigns all three print settings
    // and nothing carries over from the case before.
    config.PageBreak = c.pageBreak;
    config.Paper = c.paper;
    config.PrintNotes = c.printNotes;
    pageContent content;
    content.Title = "T";
    content.combined = c.combined;
    auto out = renderDocument(config, content);
    ASSERT_TRUE(out) << out.error().message;
    EXPECT_NE(out->find("@media print{" + std::string(c.rule) + "}"), std::string::npos);
    EXPECT_NE(out->find("<main data-title=\"T\" " + std::string(c.main) + ">"), std::string::npos);
  }
}

// Renders the same empty page twice, with embedding off and then on, so the font handling is the
// one thing that differs.
TEST_F(Pages, FontsAreInlinedOnlyWhenEmbedding) {
  config.EmbedFonts = false;
  auto online = renderDocument(config, {});
  ASSERT_TRUE(online);
  for (const auto& source : fontSources()) EXPECT_NE(online->find(source.url), std::string::npos);
  // The search says "data:font/" and not just "data:", since the page's icon is itself a data
  // address and would match.
  EXPECT_EQ(online->find("data:font/"), std::string::npos);

  config.EmbedFonts = true;
  auto embedded = renderDocument(config, {});
  ASSERT_TRUE(embedded);
  for (const auto& source : fontSources())
    EXPECT_EQ(embedded->find(source.url), std::string::npos) << source.url;
  // One rule per face, its only source the built-in WOFF2 font.
  const std::pair<std::string_view, std::string_view> faces[] = {
      {"font-family:Open Sans;font-style:normal;font-weight:400;", "OpenSans-Regular.woff2"},
      {"font-family:Open Sans;font-style:italic;font-weight:400;", "OpenSans-Italic.woff2"},
      {"font-family:Open Sans;font-style:normal;font-weight:700;", "OpenSans-Bold.woff2"},
      {"font-family:Open Sans;font-style:italic;font-weight:700;", "OpenSans-BoldItalic.woff2"},
      {"font-family:Crimson Pro;font-style:normal;font-weight:400;", "CrimsonPro-Regular.woff2"},
      {"font-family:Crimson Pro;font-style:italic;font-weight:400;", "CrimsonPro-Italic.woff2"},
  };
  // The descriptors are compared as exact text, in this order and without spaces, and the font
  // must be the built-in file encoded as Base64. A face carrying the bytes of another file would
  // therefore not be found.
  for (const auto& [descriptors, file] : faces) {
    auto font = readBuiltin("assets/fonts/" + std::string(file));
    ASSERT_TRUE(font) << file;
    EXPECT_NE(embedded->find("@font-face{" + std::string(descriptors) +
                             "src:url(data:font/woff2;base64," + base64Encode(*font) +
                             ") format(\"woff2\")}"),
              std::string::npos)
        << file;
  }
  std::string_view page = *embedded;
  std::size_t rules = 0;
  // Counts the rules in the whole page. Six equals the length of the table above, so no face is
  // written twice and no unlisted one remains.
  for (auto at = page.find("@font-face"); at != page.npos; at = page.find("@font-face", at + 1))
    ++rules;
  EXPECT_EQ(rules, 6u);
  // One embedded file now serves the whole face, so no rule may limit it to a range of characters.
  EXPECT_EQ(page.find("unicode-range"), page.npos);
}

// Puts one known font address into different places of the override stylesheets, to show that only
// a font face in the base stylesheet is rewritten.
TEST_F(Pages, OverrideStylesheetsAndFonts) {
  const std::string url = fontSources()[1].url;
  // The three rules are a face with a known address, a face with an unknown one, and a background
  // that uses the known address outside a font face. Only the first is expected to change.
  config.BaseStylePath =
      write("base.css", "@font-face { font-family: \"Mine\"; src: url(" + url +
                            ") format(\"woff2\"); unicode-range: U+0-FF }\n"
                            "@font-face { font-family: \"Other\"; src: url(https://x/y.woff) }\n"
                            "a { background: url(" +
                            url + ") }");
  config.WebStylePath = write("web.css", "/*web*/ @font-face { src: url(" + url + ") }");
  config.PrintStylePath = write("print.css", "/*print*/");
  auto page = renderDocument(config, {});
  ASSERT_TRUE(page) << page.error().message;
  // The expected bytes come from the file listed with the same source as the address, which ties
  // the address to its font.
  auto font = readBuiltin("assets/fonts/" + std::string(fontSources()[1].file));
  // The rewritten rule keeps the family descriptor as written, including its inner space, takes
  // the embedded font as its source and loses the unicode-range.
  EXPECT_NE(page->find("@font-face{font-family: \"Mine\";src:url(data:font/woff2;base64," +
                       base64Encode(*font) + ") format(\"woff2\")}\n"),
            std::string::npos);
  EXPECT_NE(page->find("@font-face { font-family: \"Other\"; src: url(https://x/y.woff) }"),
            std::string::npos);
  // An address outside a font face is no font to embed.
  EXPECT_NE(page->find("a { background: url(" + url + ") }"), std::string::npos);
  // Only the base stylesheet is inlined; web and print follow each other,
  // with only the paper's page rule between them.
  EXPECT_NE(page->find("/*web*/ @font-face { src: url(" + url +
                       ") }@media print{@page{size:A4}}/*print*/"),
            std::string::npos);
  EXPECT_EQ(log_, "");
}

// Points each override setting at a file that does not exist and renders twice. Rendering succeeds
// both times; the difference lies in whether FileKeys lists the settings' keys.
TEST_F(Pages, OverrideWarningsComeInLoadingOrder) {
  config.TemplatePath = (dir_ / "missing" / "templates" / "**").string();
  config.BaseStylePath = (dir_ / "base.css").string();
  config.WebStylePath = (dir_ / "web.css").string();
  config.PrintStylePath = (dir_ / "print.css").string();
  config.PagedPath = (dir_ / "paged.js").string();
  config.JSPath = (dir_ / "script.js").string();
  // Absent at the default paths, the overrides are not worth a warning.
  auto quiet = renderDocument(config, {});
  ASSERT_TRUE(quiet) << quiet.error().message;
  // Besides checking for silence, this makes sure that the positions and the line count below come
  // from the second render alone.
  EXPECT_EQ(log_, "");
  // Paths the user set are.
  config.FileKeys = {"tmpl_path",        "base_style_path", "web_style_path",
                     "print_style_path", "paged_path",      "js_path"};
  auto page = renderDocument(config, {});
  config.FileKeys.clear();
  ASSERT_TRUE(page) << page.error().message;
  // Collects where each path first appears in the log. The paths are listed in the expected
  // loading order (templates, base, web, print, polyfill, script), so ascending positions prove
  // that order.
  std::vector<std::size_t> at;
  for (const auto& path : {config.TemplatePath, config.BaseStylePath, config.WebStylePath,
                           config.PrintStylePath, config.PagedPath, config.JSPath}) {
    at.push_back(log_.find(path));
    EXPECT_NE(at.back(), std::string::npos) << path << "\n" << log_;
  }
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << log_;
  // Six line ends for six paths: one line for each, and no further messages.
  EXPECT_EQ(std::count(log_.begin(), log_.end(), '\n'), 6) << log_;
}

// A font-face rule per source, each naming its face by its file.
std::string rulePerSource() {
  // Sources that share a file get the same family name, and therefore count as parts of one face
  // when the rules are merged.
  std::string css;
  for (const auto& source : fontSources())
    css += "@font-face{font-family:\"" + std::string(source.file) + "\";src:url(" + source.url +
           ");unicode-range:U+0-FF}\n";
  return css;
}

// Moves on by one character after a match, so overlapping matches count as well: "aa" is found
// twice in "aaa". The parts searched for here cannot overlap themselves.
std::size_t count(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != text.npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(InlineFonts, EachFaceBecomesOneRuleOfItsFont) {
  // Each font's bytes are its file name.
  std::vector<std::string> looked;
  // The lookup returns views into these strings. Growing the vector would move the strings and
  // could leave earlier views dangling, so room is reserved for one lookup per source.
  looked.reserve(fontSources().size());
  auto out = inlineFonts(rulePerSource(), [&](std::string_view name) {
    looked.emplace_back(name.substr(name.rfind('/') + 1));
    return std::optional<std::string_view>(looked.back());
  });
  for (std::string_view file :
       {"OpenSans-Regular.woff2", "OpenSans-Italic.woff2", "OpenSans-Bold.woff2",
        "OpenSans-BoldItalic.woff2", "CrimsonPro-Regular.woff2", "CrimsonPro-Italic.woff2"}) {
    // Because a font's content is its own name, a rule that received the bytes of another face
    // would not match this text.
    std::string rule = "@font-face{font-family:\"" + std::string(file) +
                       "\";src:url(data:font/woff2;base64," + base64Encode(file) +
                       ") format(\"woff2\")}";
    EXPECT_EQ(count(out, rule), 1u) << file << "\n" << out;
  }
  EXPECT_EQ(count(out, "@font-face"), 6u) << out;
  EXPECT_EQ(count(out, "https://"), 0u) << out;
}

// Withholds a single font and checks both sides: the rules of that face stay exactly as they were,
// the other faces are embedded as usual.
TEST(InlineFonts, AMissingFontKeepsTheRulesOfItsFaceAndIsLogged) {
  std::string log;
  log::resetForTesting();
  log::captureForTesting(&log);
  std::string css = rulePerSource();
  auto out = inlineFonts(css, [](std::string_view name) -> std::optional<std::string_view> {
    if (name == "assets/fonts/OpenSans-Bold.woff2") return std::nullopt;
    return "font";
  });
  // The captured string is local to this test, so the capture is reset as soon as the call is
  // done, before a failing assertion could leave it in place.
  log::resetForTesting();
  std::size_t boldSources = 0;
  for (const auto& source : fontSources()) {
    if (source.file != "OpenSans-Bold.woff2") {
      EXPECT_EQ(out.find(source.url), std::string::npos) << source.url;
      continue;
    }
    ++boldSources;
    EXPECT_NE(out.find("@font-face{font-family:\"OpenSans-Bold.woff2\";src:url(" + source.url +
                       ");unicode-range:U+0-FF}"),
              std::string::npos)
        << source.url;
  }
  // The five available faces shrink to one rule each, while the missing one keeps a rule per
  // source. With three bold sources, for example, the total would be 8.
  EXPECT_EQ(count(out, "@font-face"), 5 + boldSources);
  // One message for the font, however many rules refer to it.
  EXPECT_EQ(count(log, "embedded font not found"), 1u) << log;
  EXPECT_NE(log.find("OpenSans-Bold.woff2"), std::string::npos) << log;
}

TEST(InlineFonts, OnlyFontFaceRulesWithKnownAddressesChange) {
  const std::string url = fontSources()[0].url;
  // Each lookup yields the same four bytes, which is why "Zm9udA==", the Base64 form of "font",
  // recurs in the expected texts.
  auto font = [](std::string_view) { return std::optional<std::string_view>("font"); };
  // A stylesheet and the text expected from it; the name is printed when the two differ.
  struct example {
    const char* name;
    std::string css;
    std::string expected;
  };
  // The first four stylesheets come back unchanged, even where a known address stands in a comment
  // or in a string. The other two show that faces are kept apart by family although they share a
  // font, and that a rule in capitals is written in lower case, loses the spaces around its
  // descriptors and stays inside its media block.
  const example examples[] = {
      {"no font address", "p { color: red }", "p { color: red }"},
      {"another address", "@font-face{src:url(https://x/y.woff2)}",
       "@font-face{src:url(https://x/y.woff2)}"},
      {"the address in a comment", "/* " + url + " */@font-face{src:url(z.woff)}",
       "/* " + url + " */@font-face{src:url(z.woff)}"},
      {"the address in a string of another rule", "p::after{content:\"" + url + "\"}",
       "p::after{content:\"" + url + "\"}"},
      {"a face under two families is embedded for each",
       "@font-face{font-family:a;src:url(" + url + ")}@font-face{font-family:b;src:url(" + url +
           ")}",
       "@font-face{font-family:a;src:url(data:font/woff2;base64,Zm9udA==) format(\"woff2\")}"
       "@font-face{font-family:b;src:url(data:font/woff2;base64,Zm9udA==) format(\"woff2\")}"},
      {"a rule inside a media block, written in capitals",
       "@media screen{@FONT-FACE { font-weight: 700 ; SRC: url(\"" + url + "\") }}",
       "@media screen{@font-face{font-weight: 700;src:url(data:font/woff2;base64,Zm9udA==) "
       "format(\"woff2\")}}"},
  };
  for (const auto& e : examples) EXPECT_EQ(inlineFonts(e.css, font), e.expected) << e.name;
}

// Compares the stylesheet's source file with the list in the code in both directions. An address
// missing from the list would not be replaced when fonts are embedded, and one missing from the
// stylesheet would be a useless entry.
TEST(InlineFonts, TheBaseStylesheetNamesExactlyTheKnownAddresses) {
  // Every font address written in the base stylesheet's font faces, in its
  // source form.
  std::ifstream in(std::string(QUIREL_SOURCE_DIR) + "/assets/styles/base/fonts.css");
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string css((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> written;
  // The opening text url(" is five characters long, so the address starts at at + 5 and runs to
  // the next quote. For url("abc") at position 0 it starts at 5, the quote is at 8, and the length
  // is 8 - 0 - 5 = 3.
  for (auto at = css.find("url(\""); at != css.npos; at = css.find("url(\"", at + 1))
    written.emplace_back(css.substr(at + 5, css.find('"', at + 5) - at - 5));
  std::vector<std::string> known;
  for (const auto& source : fontSources()) known.push_back(source.url);
  // Sorting makes the order in the two places irrelevant, yet an address written twice must still
  // be listed twice.
  std::sort(written.begin(), written.end());
  std::sort(known.begin(), known.end());
  EXPECT_EQ(written, known);
}

}  // namespace
}  // namespace quirel::page
