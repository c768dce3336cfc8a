#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/base64.h"
#include "log/log.h"
#include "page/builtin_files.h"
#include "page/fonts.h"
#include "page/page.h"
#include "scratch_dir.h"
#include "settings/config.h"

namespace quirel::page {
namespace {

namespace fs = std::filesystem;

class Pages : public ::testing::Test {
 protected:
  void SetUp() override {
    config = Config{};
    config.EmbedFonts = true;
    dir_ = quirel::test_support::makeScratchDir("pages");
    log::resetForTesting();
    log::captureForTesting(&log_);
  }
  void TearDown() override {
    log::resetForTesting();
    config = Config{};
    fs::remove_all(dir_);
  }
  std::string write(const std::string& name, std::string_view text) {
    fs::path p = dir_ / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }

  fs::path dir_;
  std::string log_;
};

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
    if (out[i] == ' ' && i + 1 < out.size() && out[i + 1] == '<') continue;
    tidy += out[i];
  }
  return tidy;
}

TEST_F(Pages, FrontMatterFragment) {
  pageContent content;
  content.frontMatter.Author = "Ann & Bo";
  content.frontMatter.Date = "2024";
  content.frontMatter.Description = "Line <two>";
  auto out = renderFragment("frontmatter", content);
  ASSERT_TRUE(out) << out.error().message;
  EXPECT_EQ(
      collapse(*out),
      "<div class=\"frontmatter\"><div><span>Ann &amp; Bo</span><span></span><span>2024</span>"
      "</div><p class=\"notes invisible\">Line &lt;two&gt;</p></div>");
}

TEST_F(Pages, CoverFragment) {
  pageContent content;
  content.frontMatter.Title = "Guide";
  content.frontMatter.Sections =
      std::vector<Section>{{"Part one", "part one.html"}, {"Evil", "C:\\x.html"}};
  auto out = renderFragment("cover", content);
  ASSERT_TRUE(out) << out.error().message;
  std::string cover = collapse(*out);
  EXPECT_TRUE(cover.starts_with("<div class=\"cover\"><h1>Guide</h1><div class=\"frontmatter\">"))
      << cover;
  EXPECT_NE(cover.find("<h2>Sections</h2><ol><li><a href=\"part%20one.html\">Part one</a></li>"
                       "<li><a href=\"#Unsafe\">Evil</a></li></ol></div>"),
            std::string::npos)
      << cover;

  content.frontMatter = {};
  content.frontMatter.Sections = std::vector<Section>{};
  cover = collapse(*renderFragment("cover", content));
  EXPECT_NE(cover.find("<h1></h1>"), std::string::npos) << cover;
  EXPECT_NE(cover.find("<ol></ol>"), std::string::npos) << cover;
}

TEST_F(Pages, MissingTemplateIsAnError) {
  write("t/frontmatter.tmpl", "{{define \"other\"}}x{{end}}");
  config.TemplatePath = (dir_ / "t" / "*").string();
  auto out = renderFragment("frontmatter", {});
  ASSERT_FALSE(out);
  EXPECT_TRUE(out.error().message.ends_with("is undefined")) << out.error().message;
  EXPECT_EQ(log_, "");
}

TEST_F(Pages, DocumentSkeleton) {
  config.EmbedFonts = false;
  pageContent content;
  content.frontMatter.Title = "It's mine";
  content.Body = "<h1 id=\"x\">X</h1>";
  content.ToC = "<div class=\"toc\">toc</div>";
  auto out = renderDocument(content);
  ASSERT_TRUE(out) << out.error().message;
  std::string page = collapse(*out);
  EXPECT_TRUE(
      page.starts_with("<!DOCTYPE html><html><head><meta charset=\"UTF-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                       "<link rel=\"icon\" type=\"image/x-icon\" href=\"data:image/svg+xml,"))
      << page.substr(0, 300);
  auto has = [&](std::string_view part) { EXPECT_NE(page.find(part), std::string::npos) << part; };
  has("<title>quirel | It&#39;s mine</title><style>");
  has("window.PagedConfig = { auto: false };");
  has("<body onload=\"init()\"><div class=\"progress\"></div><header></header>"
      "<div class=\"toc\">toc</div><main><div class=\"content\"><h1 id=\"x\">X</h1></div>"
      "<div class=\"footnotes\" id=\"footnotes\"></div>"
      "<div id=\"board-notes\" class=\"invisible\"><h2>Notes</h2></div></main>"
      "<div id=\"board\" class=\"invisible\"><textarea></textarea></div>"
      "<footer><div class=\"button-holder\"><button id=\"btnContents\" onclick=\"toggleContents()\"");
  for (auto button : {"btnPrint\" onclick=\"printDocument()\" title=\"Print\" aria-label=\"Print\"",
                      "btnBoard\" onclick=\"toggleBoard()\" title=\"Board (b)\"",
                      "btnNotes\" onclick=\"toggleNotes()\" title=\"Speaker notes (n)\"",
                      "btnFullscreen\" onclick=\"setFullscreen()\" title=\"Full screen (f)\""})
    has(button);
  has("</footer></body><script>");
  EXPECT_TRUE(page.ends_with("</script></html>")) << page.substr(page.size() - 100);
  auto bodyStart = page.find("<body");
  std::string body = page.substr(bodyStart, page.find("</body>") - bodyStart);
  EXPECT_EQ(body.find("collection-title"), std::string::npos);
  EXPECT_EQ(body.find("endnotes"), std::string::npos);

  // The stylesheets, both scripts, in their places and unchanged.
  for (auto name :
       {"assets/styles/base.css", "assets/scripts/script.js", "assets/scripts/paged.polyfill.js"})
    EXPECT_NE(out->find(*readBuiltin(name)), std::string::npos) << name;
  EXPECT_NE(out->find(std::string(*readBuiltin("assets/styles/web.css")) +
                      std::string(*readBuiltin("assets/styles/print.css"))),
            std::string::npos);
}

TEST_F(Pages, DocumentOptionalParts) {
  pageContent content;
  content.frontMatter.CollectionTitle = "Hand<book>";
  content.Footnotes = "<ol><li>note</li></ol>";
  config.EmbedFonts = false;
  std::string page = collapse(*renderDocument(content));
  EXPECT_NE(page.find("<title>quirel | untitled</title>"), std::string::npos);
  EXPECT_NE(page.find("<main><div class=\"collection-title\"><a href=\"index.html\">"
                      "Hand&lt;book&gt;</a></div><div class=\"content\">"),
            std::string::npos);
  EXPECT_NE(page.find("<div class=\"footnotes\" id=\"footnotes\"><ol><li>note</li></ol></div>"),
            std::string::npos);
  EXPECT_NE(page.find("<div class=\"endnotes\" id=\"endnotes\"><h2>Appendix</h2>"
                      "<ol><li>note</li></ol></div></main>"),
            std::string::npos);
}

TEST_F(Pages, FontsAreInlinedOnlyWhenEmbedding) {
  auto base = std::string(*readBuiltin("assets/styles/base.css"));
  config.EmbedFonts = false;
  auto online = renderDocument({});
  ASSERT_TRUE(online);
  for (const auto& source : fontSources()) EXPECT_NE(online->find(source.url), std::string::npos);
  EXPECT_EQ(online->find("data:font/woff;base64,"), std::string::npos);

  config.EmbedFonts = true;
  auto embedded = renderDocument({});
  ASSERT_TRUE(embedded);
  for (const auto& source : fontSources()) {
    EXPECT_EQ(embedded->find(source.url), std::string::npos) << source.url;
    auto font = readBuiltin("assets/fonts/" + std::string(source.file));
    ASSERT_TRUE(font);
    EXPECT_NE(embedded->find("url(\"data:font/woff;base64," + base64Encode(*font) + "\")"),
              std::string::npos)
        << source.file;
  }
}

TEST_F(Pages, OverrideStylesheetsAndFonts) {
  const std::string url = std::string(fontSources()[0].url);
  config.BaseStylePath =
      write("base.css", "a { src: url(" + url + ") } b { src: url(https://x/y.woff) }");
  config.WebStylePath = write("web.css", "/*web*/ c { src: url(" + url + ") }");
  config.PrintStylePath = write("print.css", "/*print*/");
  auto page = renderDocument({});
  ASSERT_TRUE(page) << page.error().message;
  EXPECT_NE(page->find("a { src: url(data:font/woff;base64,"), std::string::npos);
  EXPECT_NE(page->find("b { src: url(https://x/y.woff) }"), std::string::npos);
  // Only the base stylesheet is inlined; web and print follow each other directly.
  EXPECT_NE(page->find("/*web*/ c { src: url(" + url + ") }/*print*/"), std::string::npos);
  EXPECT_EQ(log_, "");
}

TEST_F(Pages, OverrideWarningsComeInLoadingOrder) {
  config.TemplatePath = (dir_ / "missing" / "templates" / "**").string();
  config.BaseStylePath = (dir_ / "base.css").string();
  config.WebStylePath = (dir_ / "web.css").string();
  config.PrintStylePath = (dir_ / "print.css").string();
  config.PagedPath = (dir_ / "paged.js").string();
  config.JSPath = (dir_ / "script.js").string();
  // Absent at the default paths, the overrides are not worth a warning.
  auto quiet = renderDocument({});
  ASSERT_TRUE(quiet) << quiet.error().message;
  EXPECT_EQ(log_, "");
  // Paths the user set are.
  config.FileKeys = {"tmpl_path",        "base_style_path", "web_style_path",
                     "print_style_path", "paged_path",      "js_path"};
  auto page = renderDocument({});
  config.FileKeys.clear();
  ASSERT_TRUE(page) << page.error().message;
  std::vector<std::size_t> at;
  for (const auto& path : {config.TemplatePath, config.BaseStylePath, config.WebStylePath,
                           config.PrintStylePath, config.PagedPath, config.JSPath}) {
    at.push_back(log_.find(path));
    EXPECT_NE(at.back(), std::string::npos) << path << "\n" << log_;
  }
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << log_;
  EXPECT_EQ(std::count(log_.begin(), log_.end(), '\n'), 6) << log_;
}

TEST(InlineFonts, AMissingFontKeepsItsUrlAndIsLogged) {
  std::string log;
  log::resetForTesting();
  log::captureForTesting(&log);
  std::string css;
  for (const auto& source : fontSources()) css += "url(" + std::string(source.url) + ")\n";
  auto out = inlineFonts(css, [](std::string_view name) -> std::optional<std::string_view> {
    if (name == "assets/fonts/OpenSans-Bold.woff") return std::nullopt;
    return "font";
  });
  log::resetForTesting();
  EXPECT_NE(out.find("url(https://fonts.cdnfonts.com/s/14884/OpenSans-Bold.woff)"),
            std::string::npos);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 6);
  EXPECT_EQ(out.find("https://fonts.cdnfonts.com/s/14884/OpenSans-Regular.woff"),
            std::string::npos);
  EXPECT_NE(out.find("url(data:font/woff;base64,Zm9udA==)"), std::string::npos);
  EXPECT_NE(log.find("embedded font not found"), std::string::npos) << log;
  EXPECT_NE(log.find("OpenSans-Bold.woff"), std::string::npos) << log;
  // A stylesheet without any of the addresses comes back unchanged.
  EXPECT_EQ(inlineFonts("p { color: red }"), "p { color: red }");
}

}  // namespace
}  // namespace quirel::page
