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

class PageSettings : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = quirel::test_support::makeScratchDir("page-settings"); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& content) {
    std::filesystem::path file = dir_ / name;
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
    const Config page = withFrontMatter(config, frontMatter, "notes/talk.md");
    EXPECT_EQ(settings::pageBreakName(page.PageBreak), c.readBreak);
    EXPECT_EQ(settings::cssPageSize(page.Paper), c.readPaper);
    EXPECT_EQ(log.count("in the front matter: cannot use", "file=notes/talk.md"), c.warnings)
        << log.text();
  }
}

}  // namespace
}  // namespace quirel::render
