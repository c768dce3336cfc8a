#include "binder/binder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "common/file.h"
#include "log/log.h"
#include "settings/config.h"

namespace quirel::binder {
namespace {

namespace fs = std::filesystem;

size_t count(const std::string& text, std::string_view what) {
  size_t n = 0;
  for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

// A collection in a fresh folder, bound with output into <folder>/out.
class BindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quirel-binder-XXXXXX";
    root_ = mkdtemp(pattern);
    config = Config{};
    config.OutputDirectory = root_ + "/out";
    log::resetForTesting();
    log::captureForTesting(&log_);
    log::setupLogger("debug");
  }
  void TearDown() override {
    log::resetForTesting();
    fs::remove_all(root_);
  }

  void write(const std::string& name, const std::string& text) {
    fs::path p = fs::path(root_) / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  std::string read(const std::string& name) {
    auto text = readFile(root_ + "/out/" + name);
    return text ? *text : std::string("<missing>");
  }
  bool exists(const std::string& name) { return fs::exists(root_ + "/out/" + name); }
  std::string index() { return root_ + "/_index.md"; }

  std::string root_;
  std::string log_;
};

TEST_F(BindTest, ExtractsLinksStandingInListItemsOnly) {
  write("a.md", "# A\n");
  write("b.md", "# B\n");
  write("c.md", "# C\n");
  write("sub/d.md", "# D\n");
  write("_index.md",
        "---\ntitle: T\n---\n"
        "See [outside](a.md) in a paragraph.\n\n"
        "- [First](a.md)\n"
        "- [*Starts emphasised*](b.md)\n"
        "- [Plain *then emphasis*](c.md)\n"
        "  1. [Nested](sub/d.md)\n"
        "- *[inside emphasis](a.md)*\n"
        "- [Missing](ghost.md)\n"
        "- [Web](https://example.org/x.md)\n"
        "- [Twice](a.md)\n\n"
        "<!--\n- [Commented out](b.md)\n-->\n");
  auto sections = extractDocumentSections(index());
  ASSERT_TRUE(sections) << sections.error().message;
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& s : *sections) got.emplace_back(s.Name, s.Path);
  std::vector<std::pair<std::string, std::string>> want = {
      {"First", root_ + "/a.md"},      {"", root_ + "/b.md"},      {"Plain ", root_ + "/c.md"},
      {"Nested", root_ + "/sub/d.md"}, {"Twice", root_ + "/a.md"},
  };
  EXPECT_EQ(got, want);
  EXPECT_EQ(count(log_, "file not found, skipping"), 2u) << log_;
  EXPECT_NE(log_.find("file=" + root_ + "/ghost.md"), std::string::npos) << log_;
}

TEST_F(BindTest, ExtractReportsUnreadableIndex) {
  auto sections = extractDocumentSections(root_ + "/nope.md");
  ASSERT_FALSE(sections);
  EXPECT_NE(sections.error().message.find("no such file"), std::string::npos);
}

TEST_F(BindTest, SeparatedWritesOnePagePerSectionAndACover) {
  write("Field Notes.md", "# Field Notes\n\nA note.[^1]\n\n[^1]: The footnote.\n");
  write("intro.part1.md", "# Part one\n");
  write("intro.part2.md", "# Part two\n");
  // A link destination holding a blank needs angle brackets in Markdown.
  write("_index.md",
        "---\ntitle: Handbook\ncollection_title: The Handbook\n"
        "sections:\n  - name: Elsewhere\n    path: https://example.org/\n---\n"
        "- [Field Notes](<Field Notes.md>)\n"
        "- [One](intro.part1.md)\n"
        "- [Two](intro.part2.md)\n");
  auto bound = Bind(index(), "separated");
  ASSERT_TRUE(bound) << bound.error().message << "\n" << log_;

  std::string notes = read("field-notes.html");
  EXPECT_TRUE(notes.starts_with("<!DOCTYPE html>"));
  EXPECT_NE(notes.find("collection-title"), std::string::npos);
  EXPECT_NE(notes.find("The Handbook"), std::string::npos);
  EXPECT_NE(notes.find("id=\"footnote-1\""), std::string::npos);

  // Two sections agreeing up to the first dot share one page; the later wins.
  std::string intro = read("intro.html");
  EXPECT_NE(intro.find("Part two"), std::string::npos);
  EXPECT_EQ(intro.find("Part one"), std::string::npos);

  std::string cover = read("index.html");
  EXPECT_TRUE(cover.starts_with("<!DOCTYPE html>"));
  EXPECT_NE(cover.find("<title>quirel | Handbook</title>"), std::string::npos);
  size_t elsewhere = cover.find("href=\"https://example.org/\"");
  size_t field = cover.find("href=\"field-notes.html\"");
  ASSERT_NE(elsewhere, std::string::npos);
  ASSERT_NE(field, std::string::npos);
  EXPECT_LT(elsewhere, field) << "front-matter entries come first";
  EXPECT_EQ(count(cover, "href=\"intro.html\""), 2u);
  EXPECT_EQ(log_.find("failed"), std::string::npos) << log_;
}

TEST_F(BindTest, CoverOverwritesASectionOfTheSameName) {
  write("index.md", "# Section called index\n");
  write("_index.md", "---\ntitle: T\ncollection_title: C\n---\n- [Index](index.md)\n");
  ASSERT_TRUE(Bind(index(), "separated"));
  std::string cover = read("index.html");
  EXPECT_NE(cover.find("class=\"cover\""), std::string::npos);
  EXPECT_EQ(cover.find("Section called index"), std::string::npos);
}

TEST_F(BindTest, IndexWithoutFrontMatterIsAnUntitledCollection) {
  write("_index.md", "- [Missing](missing.md)\n");
  ASSERT_TRUE(Bind(index(), "separated"));
  EXPECT_NE(log_.find("no front matter found"), std::string::npos) << log_;
  EXPECT_NE(log_.find("no collection title specified!"), std::string::npos) << log_;
  std::string cover = read("index.html");
  EXPECT_NE(cover.find("<title>quirel | untitled</title>"), std::string::npos);
  EXPECT_NE(cover.find("untitled collection"), std::string::npos);
}

TEST_F(BindTest, ByteOrderMarkOfTheIndexIsNotContent) {
  write("a.md", "# A\n");
  write("_index.md", "\xEF\xBB\xBF---\ntitle: Marked\ncollection_title: C\n---\n- [A](a.md)\n");
  ASSERT_TRUE(Bind(index(), "separated"));
  EXPECT_EQ(log_.find("no front matter found file=" + index()), std::string::npos) << log_;
  EXPECT_NE(read("index.html").find("<title>quirel | Marked</title>"), std::string::npos);
  EXPECT_TRUE(exists("a.html"));
}

TEST_F(BindTest, FailingSectionStopsBeforeTheCover) {
  write("good.md", "# Good\n");
  write("folder/keep.txt", "");
  write("_index.md", "---\ntitle: T\n---\n- [Good](good.md)\n- [Folder](folder)\n");
  auto bound = Bind(index(), "separated");
  ASSERT_FALSE(bound);
  EXPECT_NE(log_.find("failed to render"), std::string::npos) << log_;
  EXPECT_TRUE(read("good.html").starts_with("<!DOCTYPE html>"));
  EXPECT_FALSE(exists("index.html")) << "no cover, not even an empty one";
  EXPECT_FALSE(exists("folder.html"));
}

TEST_F(BindTest, CombinedPutsEverySectionOnOnePage) {
  write("01_intro.md", "# Intro\n\nFirst.[^a]\n\n[^a]: Intro note.\n");
  write("02_middle.md", "# Middle\n\nNo notes here.\n\n---\n");
  write("03_end.md", "No heading.[^b]\n\n[^b]: End note.\n");
  write("_index.md",
        "---\ntitle: Book\ncollection_title: Book\n---\n"
        "- [Intro](01_intro.md)\n- [Middle](02_middle.md)\n- [End](03_end.md)\n");
  auto bound = Bind(index(), "combined");
  ASSERT_TRUE(bound) << bound.error().message << "\n" << log_;
  EXPECT_FALSE(exists("01_intro.html"));

  std::string page = read("index.html");
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
  EXPECT_TRUE(page.ends_with("</html>"));
  EXPECT_NE(page.find("href=\"#intro\""), std::string::npos);
  EXPECT_NE(page.find("href=\"#middle\""), std::string::npos);
  EXPECT_NE(page.find("href=\"#03_end\""), std::string::npos);
  EXPECT_NE(log_.find("no h1 found, falling back to filename slug"), std::string::npos);

  // Section footnote ids carry the section number.
  EXPECT_NE(page.find("id=\"footnote-1-1\""), std::string::npos);
  EXPECT_NE(page.find("id=\"footnote-3-1\""), std::string::npos);
  EXPECT_NE(page.find("data-id=\"3-1\""), std::string::npos);
  // Two section appendices plus the page-level one.
  EXPECT_EQ(count(page, "class=\"endnotes\""), 3u);
  // Rules: after the cover, after section 1; section 2 ends with its own rule.
  EXPECT_EQ(count(page, "<hr/>"), 3u) << page;
  // The global table of contents holds the headings of all sections.
  EXPECT_NE(page.find("id=\"toc-intro\""), std::string::npos);
  EXPECT_NE(page.find("id=\"toc-middle\""), std::string::npos);
}

// One page, one set of ids: a heading of a later section that has the same
// text as an earlier one is numbered on, and the cover and the table of
// contents lead to the numbered id.
TEST_F(BindTest, CombinedHeadingIdsAreUniqueAcrossThePage) {
  write("one.md", "# Intro\n\n## Setup\n");
  write("two.md", "## Overview\n\n# Intro\n\n## Setup\n\n# Run `make` *again*\n");
  write("_index.md", "---\ntitle: Book\n---\n- [One](one.md)\n- [Two](two.md)\n");
  ASSERT_TRUE(Bind(index(), "combined")) << log_;
  std::string page = read("index.html");
  for (const char* id : {"intro", "setup", "overview", "intro-1", "setup-1", "run-make-again"}) {
    EXPECT_EQ(count(page, std::string(" id=\"") + id + "\""), 1u) << id;
    EXPECT_EQ(count(page, std::string(" id=\"toc-") + id + "\""), 1u) << id;
  }
  EXPECT_NE(page.find("<a href=\"#intro\">One</a>"), std::string::npos) << page;
  EXPECT_NE(page.find("<a href=\"#intro-1\">Two</a>"), std::string::npos);
  EXPECT_NE(page.find("onclick=\"goToHeading('setup-1')\""), std::string::npos);
  EXPECT_EQ(log_.find("no h1 found"), std::string::npos);
}

TEST_F(BindTest, CombinedWithNoSectionsHoldsTheCoverAndOneRule) {
  write("_index.md", "---\ntitle: Empty\n---\nNo list.\n");
  ASSERT_TRUE(Bind(index(), "combined"));
  std::string page = read("index.html");
  EXPECT_EQ(count(page, "<hr/>"), 1u);
  EXPECT_NE(page.find("class=\"toc\""), std::string::npos);
  EXPECT_EQ(page.find("class=\"endnotes\""), std::string::npos);
}

TEST_F(BindTest, ModeInOtherLetterCaseBindsSeparated) {
  write("a.md", "# A\n");
  write("_index.md", "---\ntitle: T\n---\n- [A](a.md)\n");
  ASSERT_TRUE(Bind(index(), "Combined"));
  EXPECT_TRUE(exists("a.html"));
}

TEST_F(BindTest, FailingCombinedSectionWritesNothing) {
  write("a.md", "# A\n");
  write("folder/keep.txt", "");
  write("_index.md", "---\ntitle: T\n---\n- [A](a.md)\n- [F](folder)\n");
  ASSERT_FALSE(Bind(index(), "combined"));
  EXPECT_NE(log_.find("failed to render section"), std::string::npos) << log_;
  EXPECT_FALSE(exists("index.html"));
}

}  // namespace
}  // namespace quirel::binder
