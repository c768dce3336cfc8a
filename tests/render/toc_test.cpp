/*
 * Compares generated tables of contents with HTML put together by small helpers. Input comes in
 * three forms: Markdown text parsed in memory, a tree built by hand, and files in a scratch
 * directory. The file tests also cover the id taken from a document's first level-one heading,
 * with the file name as fallback. Log output counts as part of the result, so the tests open a
 * LogCapture before the call whose lines they count.
 */
#include "render/toc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "log_capture.h"
#include "markdown/parse.h"
#include "scratch_dir.h"
#include "tree.h"

namespace quirel::render {
namespace {

using namespace testing;

// Footnote syntax is switched on so that "[^1]" in a heading parses as a reference and stays out
// of the label. The parsed tree is a temporary that lives until generateToC has returned.
std::string tocOf(std::string_view markdown) {
  return generateToC(*markdown::parse(markdown, markdown::Syntax::WithFootnotes));
}

// The text goes in as given, so callers pass it already escaped, as in "a &amp; b". entry(2,
// "setup", "Setup") gives class "toc-h2", id "toc-setup" and href "#setup".
std::string entry(int level, const std::string& anchor, const std::string& text) {
  return "<a class=\"toc-h" + std::to_string(level) + "\" id=\"toc-" + anchor + "\" href=\"#" +
         anchor + "\">" + text + "</a>";
}

// With no entries the nav element is still expected, which is how a document without headings is
// checked.
std::string toc(const std::string& entries) {
  return "<nav class=\"toc\" aria-label=\"Contents\">" + entries + "</nav>";
}

TEST(GenerateToC, Entries) {
  struct Case {
    const char* markdown;
    std::string html;
  };
  // Label and anchor come from the same heading but differ in form: "a<b" is escaped to "a&lt;b"
  // in the label and becomes "a-b" in the anchor. A repeated heading gets a numbered anchor, so
  // the second "Same" is "same-1".
  const Case cases[] = {
      {"# Intro\n\ntext\n\n## Setup\n",
       toc(entry(1, "intro", "Intro") + entry(2, "setup", "Setup"))},
      {"just text", toc("")},
      {"# *Intro*", toc(entry(1, "intro", "Intro"))},
      {"## Use `x` here", toc(entry(2, "use-x-here", "Use x here"))},
      {"## [Docs](u) for `a<b`", toc(entry(2, "docs-for-a-b", "Docs for a&lt;b"))},
      {"# Same\n\n# Same", toc(entry(1, "same", "Same") + entry(1, "same-1", "Same"))},
      // Notes take their ids but have no entries; footnotes hold no heading of the body.
      {"<!-- # Plan -->\n\n# Plan[^1]\n\n[^1]: x\n\n    # Inside\n",
       toc(entry(1, "plan-1", "Plan"))},
      {"### a & b", toc(entry(3, "a-and-b", "a &amp; b"))},
      {"###### Six", toc(entry(6, "six", "Six"))},
      {"> # Quoted\n\n- ## Listed",
       toc(entry(1, "quoted", "Quoted") + entry(2, "listed", "Listed"))},
  };
  for (const auto& c : cases) EXPECT_EQ(tocOf(c.markdown), c.html) << c.markdown;
}

TEST(GenerateToC, LogsEachHeadingAndSkipsEmptyOnes) {
  LogCapture log;
  // The first heading has no children and must give a log line but no entry. The two text nodes of
  // the second join to " Intro more"; the entry drops the leading blank, while the logged text
  // keeps it.
  auto tree = doc(heading(2), heading(1, text(" Intro "), text("more")));
  EXPECT_EQ(generateToC(*tree), toc(entry(1, "intro-more", "Intro more")));
  EXPECT_EQ(log.count("heading node has no first child", "level=2"), 1);
  EXPECT_EQ(log.count("heading", "text=\" Intro more\"", "level=1"), 1);
}

class TocFiles : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = quirel::test_support::makeScratchDir("toc"); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& content) {
    std::filesystem::path file = dir_ / name;
    // A name may hold a folder, as "notes/02_intro.md" does, and an ofstream does not create
    // folders itself.
    std::filesystem::create_directories(file.parent_path());
    // The unnamed stream closes at the end of this statement, so the content is written out before
    // the path is returned. Binary mode keeps line ends as given.
    std::ofstream(file, std::ios::binary) << content;
    return file.string();
  }
  // No test writes this name, so reading it fails.
  std::string missing() const { return (dir_ / "missing.md").string(); }

  std::filesystem::path dir_;
};

TEST_F(TocFiles, GlobalToCRunsThroughAllSections) {
  std::string one = write("one.md", "---\ntitle: One\n---\n# One\n\n## Part[^n]\n\n[^n]: x\n");
  std::string broken = write("broken.md", "---\ntitle: [a, b\n---\n# Never\n");
  std::string two = write("two.md", "# Two\n\n#\n\n## One\n");
  LogCapture log;
  // Ids are unique over all the documents, as on the one page they make. A
  // broken front matter leaves its body to be rendered, and listed.
  EXPECT_EQ(generateGlobalToC({one, missing(), broken, two}),
            toc(entry(1, "one", "One") + entry(2, "part", "Part") + entry(1, "never", "Never") +
                entry(1, "two", "Two") + entry(2, "one-1", "One")));
  EXPECT_EQ(log.count("failed to read file for ToC", "path=" + missing(), "err="), 1);
  EXPECT_EQ(log.count("heading node has no first child", "level=1"), 1);
  EXPECT_EQ(log.count("heading", "text="), 0) << "no debug line per entry";
}

TEST_F(TocFiles, GlobalToCOfNothing) {
  EXPECT_EQ(generateGlobalToC({}), toc(""));
}

TEST_F(TocFiles, FirstH1ID) {
  struct Case {
    const char* name;
    const char* content;
    const char* id;
    bool fallback;
  };
  // The fallback strips ".md" but not ".MD", hence "memo-md". In second.md the level-two heading
  // takes "intro" first, leaving "intro-1" for the level-one heading. An empty first "#" leads to
  // the fallback even though "# Later" follows.
  const Case cases[] = {
      {"first.md", "## Overview\n\n# Chapter One\n\n# Chapter Two\n", "chapter-one", false},
      {"notes/02_intro.md", "## Only level two\n", "02_intro", true},
      {"Memo.MD", "text\n", "memo-md", true},
      {"emph.md", "# *Styled* `code`\n", "styled-code", false},
      {"second.md", "## Intro\n\n# Intro\n", "intro-1", false},
      {"footnote.md", "# Intro[^1]\n\n[^1]: note\n", "intro", false},
      {"empty-h1.md", "#\n\n# Later\n", "empty-h1", true},
      {"punct.md", "# !!!\n", "punct", true},
      {"empty.md", "", "empty", true},
      // A comment line in the front matter is no heading.
      {"front.md", "---\n# Memo\ntitle: x\n---\n# Real\n", "real", false},
      {"front-only.md", "---\n# Memo\ntitle: x\n---\ntext\n", "front-only", true},
  };
  for (const auto& c : cases) {
    std::string path = write(c.name, c.content);
    // A new capture for each case keeps the fallback line of one file out of the count for the
    // next.
    LogCapture log;
    auto id = extractFirstH1ID(path);
    ASSERT_TRUE(id.has_value()) << c.name;
    EXPECT_EQ(*id, c.id) << c.name;
    EXPECT_EQ(log.count("no h1 found, falling back to filename slug", "path=" + path,
                        std::string("id=") + c.id),
              c.fallback ? 1 : 0)
        << c.name << "\n"
        << log.text();
  }
}

TEST_F(TocFiles, FirstH1IDOfAMissingFileIsAnErrorAndLogsNothing) {
  LogCapture log;
  auto id = extractFirstH1ID(missing());
  // An unreadable file must not end in the file name fallback, which is meant for files that were
  // read but gave no usable heading.
  ASSERT_FALSE(id.has_value());
  EXPECT_NE(id.error().message.find("missing.md"), std::string::npos);
  EXPECT_EQ(log.text(), "");
}

}  // namespace
}  // namespace quirel::render
