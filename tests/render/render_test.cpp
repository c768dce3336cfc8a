/*
 * Checks the path from a Markdown file to a rendered section and on to a whole page. The tests
 * write files to a scratch directory, call renderSection and compare the parts it returns: body,
 * table of contents, footnotes, headings and search passages. Render is tried for a complete page
 * and for a file that cannot be read. Log lines are part of the contract, so a LogCapture is
 * opened before the call whose messages a test counts.
 */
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

// Renders the metadata block with the same template the section uses, so that expectations follow
// the template and need not repeat its markup. A failure comes back as an empty string, which a
// caller must rule out if it wants proof that the block is there.
std::string fragmentFor(const Config& config, const FrontMatter& frontMatter) {
  page::pageContent content;
  content.frontMatter = frontMatter;
  auto fragment = page::renderFragment(config, "frontmatter", content);
  return fragment ? *fragment : std::string();
}

class RenderFiles : public ::testing::Test {
 protected:
  // The test framework builds a new fixture for each test, so a test may change these settings
  // without affecting the others.
  Config config;
  void SetUp() override { dir_ = quirel::test_support::makeScratchDir("render"); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& content) {
    std::filesystem::path file = dir_ / name;
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before its path is used. Binary mode preserves bytes such as a byte order mark.
    std::ofstream(file, std::ios::binary) << content;
    return file.string();
  }

  std::filesystem::path dir_;
};

TEST_F(RenderFiles, FrontMatterGoesAfterTheFirstTitle) {
  std::string path = write("notes.md", "---\ntitle: Notes\n---\n# Notes\n\nBody text.\n");
  LogCapture log;
  auto section = renderSection(config, path, "", 0);
  ASSERT_TRUE(section.has_value()) << section.error().message;

  FrontMatter expected;
  expected.Title = "Notes";
  // Without this check a failing template would give an empty fragment, and the comparison of the
  // body could pass with no metadata block in it.
  ASSERT_NE(fragmentFor(config, expected), "");
  EXPECT_EQ(section->frontMatter.Title, "Notes");
  EXPECT_EQ(section->Body,
            "<h1 id=\"notes\">Notes</h1>" + fragmentFor(config, expected) + "<p>Body text.</p>");
  // The link's own id has the "toc-" prefix because the heading already uses "notes", and an id
  // may occur once on a page.
  EXPECT_EQ(section->ToC,
            "<nav class=\"toc\" aria-label=\"Contents\"><a class=\"toc-h1\" id=\"toc-notes\" "
            "href=\"#notes\">Notes</a></nav>");
  EXPECT_EQ(section->Footnotes, "");
  EXPECT_EQ(log.count("found front matter:"), 1);
  EXPECT_EQ(log.count("- ", "title=Notes"), 1);
  EXPECT_EQ(log.count("no title found"), 0);
}

TEST_F(RenderFiles, ByteOrderMarkIsNotContent) {
  // The mark's three bytes stand before the opening "---". They have to be dropped before the
  // front matter is looked for, since the fence counts only at the very start.
  std::string path = write("notes.md", "\xEF\xBB\xBF---\ntitle: Notes\n---\n# Notes\n");
  LogCapture log;
  auto section = renderSection(config, path, "", 0);
  ASSERT_TRUE(section.has_value()) << section.error().message;
  EXPECT_EQ(section->frontMatter.Title, "Notes");
  EXPECT_TRUE(section->Body.starts_with("<h1 id=\"notes\">Notes</h1>")) << section->Body;
  // The mark must not move into the body either, where it would be an invisible character.
  EXPECT_EQ(section->Body.find("\xEF\xBB\xBF"), std::string::npos);
  EXPECT_EQ(log.count("no front matter found"), 0);
}

// A document without a title is normal: a debug line, no warning that would
// fail a strict run.
TEST_F(RenderFiles, WithoutTitleTheFrontMatterOpensTheBody) {
  struct Case {
    const char* name;
    const char* markdown;
    const char* html;
  };
  const Case cases[] = {
      {"plain.md", "Just text.\n", "<p>Just text.</p>"},
      {"level-two.md", "## *Intro*\n", "<h2 id=\"intro\"><em>Intro</em></h2>"},
      // A level-1 heading in a quote is no title: the block opens the body.
      {"quoted.md", "> # Quoted\n", "<blockquote><h1 id=\"quoted\">Quoted</h1></blockquote>"},
  };
  for (const auto& c : cases) {
    std::string path = write(c.name, c.markdown);
    LogCapture log;
    // Warnings are compared with the count from before the call, so what was logged earlier does
    // not matter.
    const log::Tally before = log::tally();
    auto section = renderSection(config, path, "", 0);
    ASSERT_TRUE(section.has_value()) << section.error().message;
    EXPECT_EQ(log::tally().warnings, before.warnings) << c.name;
    // An empty FrontMatter still gives a block, and with no title to follow it comes before the
    // first element.
    EXPECT_EQ(section->Body, fragmentFor(config, FrontMatter{}) + c.html) << c.name;
    EXPECT_EQ(log.count("no front matter found", "file=" + path), 1) << c.name;
    EXPECT_EQ(log.count("no title found, inserting frontmatter at the top"), 1) << c.name;
  }
}

TEST_F(RenderFiles, FailingFragmentIsLeftOut) {
  // A "frontmatter" template that calls one nobody defined fails when run.
  std::filesystem::create_directories(dir_ / "templates");
  // Opening a stream does not create directories and a failure would go unnoticed here, so the
  // templates directory has to exist by now.
  write("templates/only.tmpl", "{{define \"frontmatter\"}}{{template \"nowhere\" .}}{{end}}");
  // The path is a pattern that matches the files in the directory, and the template found there
  // takes the place of the usual "frontmatter" one.
  config.TemplatePath = (dir_ / "templates" / "*").string();
  std::string titled = write("titled.md", "# Title\n\ntext\n");
  std::string untitled = write("untitled.md", "text\n");
  {
    LogCapture log;
    auto section = renderSection(config, titled, "", 0);
    ASSERT_TRUE(section.has_value());
    // The page is still made: a broken fragment costs the metadata block and one log line, not the
    // section.
    EXPECT_EQ(section->Body, "<h1 id=\"title\">Title</h1><p>text</p>");
    EXPECT_EQ(log.count("failed to render frontmatter fragment", "err="), 1) << log.text();
  }
  LogCapture log;
  auto section = renderSection(config, untitled, "", 0);
  ASSERT_TRUE(section.has_value());
  EXPECT_EQ(section->Body, "<p>text</p>");
  EXPECT_EQ(log.count("no title found, inserting frontmatter at the top"), 1);
  // A body without a title takes another path, which leaves the fragment out without this line and
  // reports only the missing title.
  EXPECT_EQ(log.count("failed to render frontmatter fragment"), 0);
}

TEST_F(RenderFiles, FragmentFollowsATitleWithInlineMarkup) {
  std::string path = write("code.md", "# Use `x` *now*\n\ntext\n");
  auto section = renderSection(config, path, "", 0);
  ASSERT_TRUE(section.has_value());
  // The block has to wait for the end of the whole heading. Placed after the first piece of text
  // it would land inside the h1, before the code element.
  EXPECT_EQ(section->Body, "<h1 id=\"use-x-now\">Use <code>x</code> <em>now</em></h1>" +
                               fragmentFor(config, FrontMatter{}) + "<p>text</p>");
}

// The table of contents and the heading list given to the binder carry the
// ids the body has.
TEST_F(RenderFiles, HeadingsOfTheSectionFollowTheBody) {
  std::string path = write("same.md", "# Same\n\n## Same\n");
  auto section = renderSection(config, path, "", 0);
  ASSERT_TRUE(section.has_value());
  EXPECT_NE(section->Body.find("<h2 id=\"same-1\">Same</h2>"), std::string::npos);
  EXPECT_NE(section->ToC.find("<a class=\"toc-h2\" id=\"toc-same-1\" href=\"#same-1\">Same</a>"),
            std::string::npos);
  ASSERT_EQ(section->Headings.size(), 2u);
  EXPECT_EQ(section->Headings[1].id, "same-1");
  // The entries outlive the tree they were collected from. Their strings stay usable after
  // renderSection returns, but the pointer to the node is cleared so that it cannot dangle.
  EXPECT_EQ(section->Headings[1].heading, nullptr) << "the tree is gone";

  PageIds page;
  // Stands for an earlier section of the same page that already has a heading "Same". The ids this
  // file would use alone, "same" and "same-1", then each move on by one to "same-1" and "same-2".
  page.claim("same");
  auto later = renderSection(config, path, "", 2, page);
  ASSERT_TRUE(later.has_value());
  EXPECT_NE(later->Body.find("<h1 id=\"same-1\">Same</h1>"), std::string::npos);
  EXPECT_NE(later->Body.find("<h2 id=\"same-2\">Same</h2>"), std::string::npos);
  // fileId keeps the id the heading has when the file is rendered alone. The second heading is
  // "same-2" on this page but still "same-1" by its file.
  EXPECT_EQ(later->Headings[1].fileId, "same-1");
}

TEST_F(RenderFiles, SectionNumberAndCollectionTitle) {
  std::string path =
      write("part.md", "---\ncollection_title: Own\n---\n# Part\n\nSee[^1].\n\n[^1]: note\n");
  // An empty title argument leaves the document's own collection title in place, and section 0
  // gives ids without a prefix.
  auto standalone = renderSection(config, path, "", 0);
  ASSERT_TRUE(standalone.has_value());
  EXPECT_EQ(standalone->frontMatter.CollectionTitle, "Own");
  EXPECT_NE(standalone->Body.find("<a data-id=\"1\" class=\"footnote-link\">1</a>"),
            std::string::npos);
  EXPECT_EQ(standalone->Footnotes,
            "<ol><li data-note=\"footnote-1\" class=\"footnote\"> note</li></ol>");

  // A title passed in wins over the one in the front matter. Section 2 prefixes the reference and
  // the footnote alike, "2-1" and "footnote-2-1", as the two are matched by that part.
  auto combined = renderSection(config, path, "Handbook", 2);
  ASSERT_TRUE(combined.has_value());
  EXPECT_EQ(combined->frontMatter.CollectionTitle, "Handbook");
  // A numbered section carries no table of contents of its own.
  EXPECT_EQ(combined->ToC, "");
  EXPECT_NE(combined->Body.find("<a data-id=\"2-1\" class=\"footnote-link\">1</a>"),
            std::string::npos);
  EXPECT_EQ(combined->Footnotes,
            "<ol><li data-note=\"footnote-2-1\" class=\"footnote\"> note</li></ol>");
}

// A broken front matter is reported with its file and line, and the page
// is the body after it: the block never shows as text.
TEST_F(RenderFiles, BrokenFrontMatterIsReportedAndLeftOutOfTheBody) {
  std::string path = write("broken.md", "---\nauthor: A\ntitle: [a, b]\n---\n# Title\n");
  LogCapture log;
  auto section = renderSection(config, path, "", 0);
  ASSERT_TRUE(section.has_value());
  EXPECT_EQ(log.count("error parsing front matter", "file=" + path, "line=3", "err="), 1)
      << log.text();
  EXPECT_EQ(section->frontMatter.Author, "A");
  EXPECT_EQ(section->Body.find("title:"), std::string::npos) << section->Body;
  // A fence left in the body would be read as Markdown and show up as a horizontal rule.
  EXPECT_EQ(section->Body.find("<hr"), std::string::npos) << section->Body;
  EXPECT_TRUE(section->Body.starts_with("<h1 id=\"title\">Title</h1>")) << section->Body;
}

// Speaker notes are hidden: a title inside them never takes the metadata
// block, which follows the first title outside them or opens the body.
TEST_F(RenderFiles, TitlesInsideNotesDoNotTakeTheFrontMatter) {
  struct Case {
    const char* name;
    const char* markdown;
    const char* before;  // the HTML the block follows; "" when it opens the body
  };
  // In the last two cases the hidden heading and the title compete for one id. The note comes
  // first and takes "same", so the title becomes "same-1"; "!" and "?" have no letters for a slug,
  // fall back to "section" and are numbered likewise. The block must follow the title, not the
  // first heading with that text.
  const Case cases[] = {
      {"later.md", "<!--\n# Aside\n-->\n\n# Title\n", "<h1 id=\"title\">Title</h1>"},
      {"only.md", "Text.\n\n<!--\n# Aside\n-->\n", ""},
      {"same.md", "<!--\n# Same\n-->\n\n# Same\n", "<h1 id=\"same-1\">Same</h1>"},
      {"empty.md", "<!--\n# !\n-->\n\n# ?\n", "<h1 id=\"section-1\">?</h1>"},
  };
  const std::string fragment = fragmentFor(config, FrontMatter{});
  for (const Case& c : cases) {
    std::string path = write(c.name, c.markdown);
    auto section = renderSection(config, path, "", 0);
    ASSERT_TRUE(section.has_value());
    const std::string& body = section->Body;
    // The first and the last match are at the same place only if there is a single one. Both
    // searches also agree when there is none, so the checks below have to prove that the block is
    // present.
    EXPECT_EQ(body.find(fragment), body.rfind(fragment)) << c.name << ": one block";
    if (*c.before == '\0') {
      EXPECT_TRUE(body.starts_with(fragment)) << c.name << ": " << body;
    } else {
      EXPECT_NE(body.find(c.before + fragment), std::string::npos) << c.name << ": " << body;
    }
  }
}

// Whatever white space ends the comment, its images are embedded like any
// other: the notes are made once, when the document is parsed.
TEST_F(RenderFiles, ImagesInNotesAreEmbedded) {
  write("pic.svg", "<svg/>");
  // The last two are a no-break space and an em space in UTF-8, which a test for ASCII blanks
  // alone would miss.
  for (const char* after : {"", "  ", "\xC2\xA0", "\xE2\x80\x83"}) {
    std::string path =
        write("notes.md", std::string("# T\n\n<!-- ![p](pic.svg) -->") + after + "\n\nText.\n");
    LogCapture log;
    auto section = renderSection(config, path, "", 0);
    ASSERT_TRUE(section.has_value());
    // An SVG is embedded as percent-encoded text, so "<svg/>" appears as "%3Csvg/%3E".
    EXPECT_NE(section->Body.find("<div class=\"notes invisible\"><figure><img "
                                 "src=\"data:image/svg+xml;charset=utf-8,%3Csvg/%3E\""),
              std::string::npos)
        << section->Body;
    // This line would mean that the notes hold an image the embedding step did not see.
    EXPECT_EQ(log.count("image not pre-encoded"), 0) << log.text();
  }
}

// Notes left out are gone before their images are looked for: a broken one
// there is no warning that would fail a strict run.
TEST_F(RenderFiles, NotesLeftOutAreNotSearchedForImagesOrHeadings) {
  std::string path =
      write("notes.md", "# T\n\n<!--\n## Intro\n![gone](gone.png) said[^x]\n-->\n\n## Intro\n");
  // Has to be set before the call, since the notes are dropped ahead of the search for images.
  config.LeaveOutNotes = true;
  LogCapture log;
  auto section = renderSection(config, path, "", 0);
  ASSERT_TRUE(section.has_value());
  EXPECT_EQ(log.count("image not embedded"), 0) << log.text();
  EXPECT_EQ(section->Body.find("<div class=\"notes"), std::string::npos) << section->Body;
  // The id is "intro" and not "intro-1": a heading inside notes that are left out must not use up
  // an id.
  EXPECT_NE(section->Body.find("<h2 id=\"intro\">"), std::string::npos) << section->Body;
}

TEST_F(RenderFiles, TreeDumpGoesToStandardOutput) {
  std::string path = write("hi.md", "Hi\n");
  config.ShowAST = true;
  ::testing::internal::CaptureStdout();
  // Only this call runs while standard output is redirected, and the capture is ended before the
  // checks, so that their own messages are not swallowed.
  auto section = renderSection(config, path, "", 0);
  std::string dump = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(section.has_value());
  // Each node has a single child, so the dump puts the whole tree on one line.
  EXPECT_EQ(dump, "\n--- AST ---\nDocument - Paragraph - Text(leaf): Hi\n-----------\n\n");
}

TEST_F(RenderFiles, UnreadableFileIsAnUnloggedError) {
  // The file is never written, so reading it must fail.
  std::string path = (dir_ / "missing.md").string();
  LogCapture log;
  auto section = renderSection(config, path, "", 0);
  ASSERT_FALSE(section.has_value());
  EXPECT_NE(section.error().message.find("missing.md"), std::string::npos);
  auto page = Render(config, path, "", 0);
  ASSERT_FALSE(page.has_value());
  // Render passes the section's error on unchanged, so both ways in report the same message with
  // the file's name.
  EXPECT_EQ(page.error().message, section.error().message);
  // The error is returned and not logged as well; otherwise a caller that prints it would report
  // it twice.
  EXPECT_EQ(log.text(), "");
}

TEST_F(RenderFiles, RenderMakesAWholePage) {
  std::string path =
      write("talk.md", "---\ntitle: Talk\n---\n# Talk\n\nSee[^1].\n\n[^1]: the note\n");
  auto page = Render(config, path, "", 0);
  // Stops the test on failure, as the searches below read through page.
  ASSERT_TRUE(page.has_value()) << page.error().message;
  EXPECT_NE(page->find("<html"), std::string::npos);
  EXPECT_NE(page->find("id=\"talk\""), std::string::npos);
  EXPECT_NE(page->find("id=\"toc-talk\""), std::string::npos);
  EXPECT_NE(page->find("data-note=\"footnote-1\""), std::string::npos);
  EXPECT_NE(page->find("the note"), std::string::npos);
}

// What a collection's search finds of a section: the words under each
// heading, by the heading's id, with blocks kept apart and code in; speaker
// notes and raw HTML are no reader's text. Only asked for, never by default.
TEST_F(RenderFiles, SearchPassagesHoldTheWordsUnderEachHeading) {
  // The file mixes what a search should find with what it should not. Two headings share a text,
  // so their passages can be told apart by id alone.
  std::string path = write("soil.md",
                           "Before any heading.\n\n# Soil\n\nLoam *holds*\nwater.\n\n"
                           "- clay\n- sand\n\n<!--\nsecret speaker words\n-->\n\n"
                           "<div>raw markup</div>\n\n## Soil\n\n```sh\nturn --heap\n```\n"
                           "| a | b |\n|---|---|\n| cell | `two` |\n");
  CollectionContext collection;
  collection.wantPassages = true;
  auto section = renderSection(config, path, "", 0, collection);
  ASSERT_TRUE(section.has_value()) << section.error().message;
  struct Expected {
    const char* id;
    const char* heading;
    const char* text;
  };
  // Text before the first heading gets an empty id and heading. Markup goes, and the line break in
  // the paragraph as well as the border between blocks, items and cells becomes one blank: "Loam
  // holds water." and the items give "Loam holds water. clay sand".
  const Expected expected[] = {
      {"", "", "Before any heading."},
      {"soil", "Soil", "Loam holds water. clay sand"},
      {"soil-1", "Soil", "turn --heap a b cell two"},
  };
  // Stops the test when the sizes differ, because the loop below indexes both lists up to the
  // expected length.
  ASSERT_EQ(section->passages.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(section->passages[i].id, expected[i].id) << i;
    EXPECT_EQ(section->passages[i].heading, expected[i].heading) << i;
    EXPECT_EQ(section->passages[i].text, expected[i].text) << i;
  }
  EXPECT_TRUE(renderSection(config, path, "", 0)->passages.empty());
}

}  // namespace
}  // namespace quirel::render
