#include "render/render.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "log_capture.h"
#include "page/page.h"
#include "scratch_dir.h"
#include "settings/config.h"

namespace quirel::render {
namespace {

using testing::LogCapture;

std::string fragmentFor(const FrontMatter& frontMatter) {
  page::pageContent content;
  content.frontMatter = frontMatter;
  auto fragment = page::renderFragment("frontmatter", content);
  return fragment ? *fragment : std::string();
}

class RenderFiles : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = quirel::test_support::makeScratchDir("render"); }
  void TearDown() override {
    config = Config{};
    std::filesystem::remove_all(dir_);
  }

  std::string write(const std::string& name, const std::string& content) {
    std::filesystem::path file = dir_ / name;
    std::ofstream(file, std::ios::binary) << content;
    return file.string();
  }

  std::filesystem::path dir_;
};

TEST_F(RenderFiles, FrontMatterGoesAfterTheFirstTitle) {
  std::string path = write("notes.md", "---\ntitle: Notes\n---\n# Notes\n\nBody text.\n");
  LogCapture log;
  auto section = renderSection(path, "", 0);
  ASSERT_TRUE(section.has_value()) << section.error().message;

  FrontMatter expected;
  expected.Title = "Notes";
  ASSERT_NE(fragmentFor(expected), "");
  EXPECT_EQ(section->frontMatter.Title, "Notes");
  EXPECT_EQ(section->Body,
            "<h1 id=\"notes\">Notes</h1>" + fragmentFor(expected) + "<p>Body text.</p>");
  EXPECT_EQ(section->ToC,
            "<div class=\"toc\"><h1 id=\"toc-notes\" onclick=\"goToHeading('notes')\">Notes</h1>"
            "</div>");
  EXPECT_EQ(section->Footnotes, "");
  EXPECT_EQ(log.count("found front matter:"), 1);
  EXPECT_EQ(log.count("- ", "title=Notes"), 1);
  EXPECT_EQ(log.count("no title found"), 0);
}

TEST_F(RenderFiles, WithoutTitleTheFrontMatterOpensTheBody) {
  struct Case {
    const char* name;
    const char* markdown;
    const char* html;
  };
  const Case cases[] = {
      {"plain.md", "Just text.\n", "<p>Just text.</p>"},
      {"styled.md", "# *Intro*\n", "<em>Intro</em>"},
  };
  for (const auto& c : cases) {
    std::string path = write(c.name, c.markdown);
    LogCapture log;
    auto section = renderSection(path, "", 0);
    ASSERT_TRUE(section.has_value()) << section.error().message;
    EXPECT_EQ(section->Body, fragmentFor(FrontMatter{}) + c.html) << c.name;
    EXPECT_EQ(log.count("no front matter found", "file=" + path), 1) << c.name;
    EXPECT_EQ(log.count("no title found, inserting frontmatter at the top"), 1) << c.name;
  }
}

TEST_F(RenderFiles, FailingFragmentIsLeftOut) {
  // A template set without a "frontmatter" template makes the fragment fail.
  std::filesystem::create_directories(dir_ / "templates");
  write("templates/only.tmpl", "{{define \"index\"}}page{{end}}");
  config.TemplatePath = (dir_ / "templates" / "*").string();
  std::string titled = write("titled.md", "# Title\n\ntext\n");
  std::string untitled = write("untitled.md", "text\n");
  {
    LogCapture log;
    auto section = renderSection(titled, "", 0);
    ASSERT_TRUE(section.has_value());
    EXPECT_EQ(section->Body, "<h1 id=\"title\">Title</h1><p>text</p>");
    EXPECT_EQ(log.count("failed to render frontmatter fragment", "err="), 1) << log.text();
  }
  LogCapture log;
  auto section = renderSection(untitled, "", 0);
  ASSERT_TRUE(section.has_value());
  EXPECT_EQ(section->Body, "<p>text</p>");
  EXPECT_EQ(log.count("no title found, inserting frontmatter at the top"), 1);
  EXPECT_EQ(log.count("failed to render frontmatter fragment"), 0);
}

TEST_F(RenderFiles, FragmentFollowsTheFirstOfSeveralHeadingElements) {
  std::string path = write("code.md", "# Use `x`\n");
  auto section = renderSection(path, "", 0);
  ASSERT_TRUE(section.has_value());
  EXPECT_EQ(section->Body,
            "<h1 id=\"use\">Use</h1>" + fragmentFor(FrontMatter{}) + "<h1 id=\"x\">x</h1>");
}

TEST_F(RenderFiles, SectionNumberAndCollectionTitle) {
  std::string path =
      write("part.md", "---\ncollection_title: Own\n---\n# Part\n\nSee[^1].\n\n[^1]: note\n");
  auto standalone = renderSection(path, "", 0);
  ASSERT_TRUE(standalone.has_value());
  EXPECT_EQ(standalone->frontMatter.CollectionTitle, "Own");
  EXPECT_NE(standalone->Body.find("<a data-id=\"1\" class=\"footnote-link\">1</a>"),
            std::string::npos);
  EXPECT_EQ(standalone->Footnotes, "<ol><li id=\"footnote-1\" class=\"footnote\"> note</li></ol>");

  auto combined = renderSection(path, "Handbook", 2);
  ASSERT_TRUE(combined.has_value());
  EXPECT_EQ(combined->frontMatter.CollectionTitle, "Handbook");
  EXPECT_EQ(combined->ToC, "");
  EXPECT_NE(combined->Body.find("<a data-id=\"2-1\" class=\"footnote-link\">1</a>"),
            std::string::npos);
  EXPECT_EQ(combined->Footnotes, "<ol><li id=\"footnote-2-1\" class=\"footnote\"> note</li></ol>");
}

TEST_F(RenderFiles, BrokenFrontMatterIsRenderedAsPartOfTheBody) {
  std::string path = write("broken.md", "---\ntitle: [a, b]\n---\n# Title\n");
  LogCapture log;
  auto section = renderSection(path, "", 0);
  ASSERT_TRUE(section.has_value());
  EXPECT_EQ(log.count("error parsing front matter", "err="), 1);
  EXPECT_NE(section->Body.find("title: [a, b]"), std::string::npos);
  EXPECT_NE(section->Body.find("<h1 id=\"title\">Title</h1>"), std::string::npos);
}

TEST_F(RenderFiles, TreeDumpGoesToStandardOutput) {
  std::string path = write("hi.md", "Hi\n");
  config.ShowAST = true;
  ::testing::internal::CaptureStdout();
  auto section = renderSection(path, "", 0);
  std::string dump = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(section.has_value());
  EXPECT_EQ(dump, "\n--- AST ---\nDocument - Paragraph - Text(leaf): Hi\n-----------\n\n");
}

TEST_F(RenderFiles, UnreadableFileIsAnUnloggedError) {
  std::string path = (dir_ / "missing.md").string();
  LogCapture log;
  auto section = renderSection(path, "", 0);
  ASSERT_FALSE(section.has_value());
  EXPECT_NE(section.error().message.find("missing.md"), std::string::npos);
  auto page = Render(path, "", 0);
  ASSERT_FALSE(page.has_value());
  EXPECT_EQ(page.error().message, section.error().message);
  EXPECT_EQ(log.text(), "");
}

TEST_F(RenderFiles, RenderMakesAWholePage) {
  std::string path =
      write("talk.md", "---\ntitle: Talk\n---\n# Talk\n\nSee[^1].\n\n[^1]: the note\n");
  auto page = Render(path, "", 0);
  ASSERT_TRUE(page.has_value()) << page.error().message;
  EXPECT_NE(page->find("<html"), std::string::npos);
  EXPECT_NE(page->find("id=\"talk\""), std::string::npos);
  EXPECT_NE(page->find("id=\"toc-talk\""), std::string::npos);
  EXPECT_NE(page->find("id=\"footnote-1\""), std::string::npos);
  EXPECT_NE(page->find("the note"), std::string::npos);
}

}  // namespace
}  // namespace quirel::render
