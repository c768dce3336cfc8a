/*
 * Checks how a document's front matter and the settings together decide what its page looks like.
 * Some tests write a Markdown file to a scratch directory and search the full page that Render
 * returns; the others call withFrontMatter directly and read the merged Config and the warnings it
 * logs. In both, a usable value from the front matter wins over the settings.
 */
#include "render/page_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "log_capture.h"
#include "render/render.h"
#include "scratch_dir.h"

namespace quirel::render {
namespace {

using testing::LogCapture;

// Gives each test a directory of its own, made before the test body and removed with its content
// afterwards, even when an assertion ends the test early.
class PageSettings : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = quirel::test_support::makeScratchDir("page-settings"); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& content) {
    std::filesystem::path file = dir_ / name;
    // The temporary stream is closed at the end of this statement, so the content is on disk
    // before the path is handed to Render. Binary mode keeps the line breaks as written.
    std::ofstream(file, std::ios::binary) << content;
    return file.string();
  }

  std::filesystem::path dir_;
};

// The title of the page, its PDF and its printed pages.
TEST_F(PageSettings, TitleIsTheFrontMattersElseTheFirstLevelOneHeading) {
  struct Case {
    const char* markdown;
    const char* title;
  };
  // In the third case the front matter has no title, "Early" is only level two and "Later" comes
  // too late, so the first level-one heading is used, without its markup.
  const Case cases[] = {
      {"# Tides\n\ntext\n", "Tides"},
      {"---\ntitle: Field Notes\n---\n# Tides\n", "Field Notes"},
      {"---\nauthor: Ada\n---\nIntro.\n\n## Early\n\n# *Moon* and `sun`\n\n# Later\n",
       "Moon and sun"},
      // The heading of speaker notes is no title; neither is an empty one.
      {"<!--\n# Secret plan\n-->\n\n#\n\n# Shown\n", "Shown"},
      {"Only text.\n\n## A section\n", "untitled"},
  };
  Config config;
  config.EmbedFonts = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markdown);
    auto page = Render(config, write("doc.md", c.markdown), "", 0);
    // An assertion that stops the test, since the next check reads through page.
    ASSERT_TRUE(page) << page.error().message;
    EXPECT_NE(page->find("<title>" + std::string(c.title) + "</title>"), std::string::npos)
        << page->substr(0, 400);
  }
}

TEST_F(PageSettings, FrontMatterOverridesTheSettingsForItsPage) {
  struct Case {
    const char* pageBreak;
    const char* paper;
    const char* readBreak;  // the page's setting afterwards
    const char* readPaper;
    int warnings;
  };
  // Values are matched without regard to case and come back in one spelling: "H2" as "h2", "a4" as
  // "A4". An empty value means not set and is silent. A refused one leaves the setting alone and
  // costs one warning, so the last case, with two, expects 2.
  const Case cases[] = {
      {"", "", "none", "letter", 0},   {"h1", "A5 landscape", "h1", "A5 landscape", 0},
      {"H2", "a4", "h2", "A4", 0},     {"h3", "", "none", "letter", 1},
      {"", "B5", "none", "letter", 1}, {"every page", "tabloid", "none", "letter", 2},
  };
  Config config;
  config.PageBreak = settings::PageBreak::None;
  config.Paper = settings::Paper{"letter", false};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pageBreak) + "/" + c.paper);
    FrontMatter frontMatter;
    frontMatter.PageBreak = c.pageBreak;
    frontMatter.Paper = c.paper;
    LogCapture log;
    // The result is a separate Config. The base is used again for each case and must stay
    // unchanged, or "A5 landscape" would show up where a later case expects "letter".
    const Config page = withFrontMatter(config, frontMatter, "notes/talk.md");
    EXPECT_EQ(settings::pageBreakName(page.PageBreak), c.readBreak);
    EXPECT_EQ(settings::cssPageSize(page.Paper), c.readPaper);
    EXPECT_EQ(log.count("in the front matter: cannot use", "file=notes/talk.md"), c.warnings)
        << log.text();
  }
}

TEST_F(PageSettings, FrontMatterSetsTheLanguageAndWordsOfItsPage) {
  Config config;
  config.Labels = {{"contents", "Index"}, {"sections", "Chapters"}};
  FrontMatter frontMatter;
  frontMatter.Lang = "de";
  // A word is looked up in the front matter, then the settings, then the language. "sections" is
  // in the first two and becomes "Teile", "contents" is only in the settings, and "appendix" falls
  // through to the German word because the misspelt key sets nothing.
  frontMatter.Labels = {{"sections", "Teile"}, {"apendix", "x"}, {"done", "fertig"}};
  LogCapture log;
  const Config page = withFrontMatter(config, frontMatter, "notes/talk.md");
  EXPECT_EQ(page.Lang, "de");
  EXPECT_EQ(label(page, "contents"), "Index");  // the settings' word, not the language's
  EXPECT_EQ(label(page, "sections"), "Teile");
  EXPECT_EQ(label(page, "done"), "fertig");
  EXPECT_EQ(label(page, "appendix"), "Anhang");
  EXPECT_EQ(
      log.count("no word is called \"apendix\"; did you mean \"appendix\"?", "file=notes/talk.md"),
      1)
      << log.text();

  // The quote would end the lang attribute and start another, so the value is refused and the
  // default "en" stays.
  frontMatter.Lang = "de\" x=\"";
  // The earlier capture is still in scope, but its checks are finished, so this one can take over
  // the log.
  LogCapture refused;
  EXPECT_EQ(withFrontMatter(config, frontMatter, "notes/talk.md").Lang, "en");
  EXPECT_EQ(refused.count("lang in the front matter: cannot use", "file=notes/talk.md"), 1);
}

// Every word the page writes itself is in the page's language, and a
// writer's word is escaped wherever it lands.
TEST_F(PageSettings, ThePageWritesItsOwnWordsInItsLanguage) {
  Config config;
  config.EmbedFonts = false;
  // The label holds every character that matters in both places it is written to, an attribute and
  // the text of an element.
  auto page = Render(config,
                     write("doc.md",
                           "---\nlang: de\nlabels:\n  print: <Drucken & \"mehr\">\n---\n"
                           "# Titel\n\n- [ ] eins\n- [x] zwei\n\nText.[^1]\n\n> [!TIP]\n> Salz.\n\n"
                           "[^1]: Fuss.\n"),
                     "", 0);
  ASSERT_TRUE(page) << page.error().message;
  for (const char* part :
       {"<html lang=\"de\">", "<nav class=\"toc\" aria-label=\"Inhalt\">", "aria-label=\"offen\"",
        "aria-label=\"erledigt\"", "<h2>Anhang</h2>", "<h2>Notizen</h2>", "aria-label=\"Tafel\"",
        "data-previous=\"Zurück\"", "aria-label=\"&lt;Drucken &amp; &#34;mehr&#34;&gt;\"",
        "<span>&lt;Drucken &amp; &#34;mehr&#34;&gt;</span>",
        "<p class=\"callout-title\">Tipp</p>"}) {
    EXPECT_NE(page->find(part), std::string::npos) << part;
  }
  // Finding the German words does not rule out an English copy elsewhere on the page, so the
  // English ones are searched for too.
  for (const char* english : {"aria-label=\"Contents\"", "<h2>Appendix</h2>", "\"to do\"",
                              "aria-label=\"Board\"", "=\"Previous\""}) {
    EXPECT_EQ(page->find(english), std::string::npos) << english;
  }
}

}  // namespace
}  // namespace quirel::render
