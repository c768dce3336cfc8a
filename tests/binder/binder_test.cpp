/*
 * Checks binding end to end: tests write Markdown files and an index into a temporary folder, run
 * Bind or readCollection on the index, and search the written HTML and the captured log for exact
 * fragments. The fixture owns the folder, the settings and the log text, and a new one is made for
 * each test. Separated mode is expected to give a page per section and a cover, combined mode a
 * single page. Tests that loop over both modes reuse the folder, so several clear the output or
 * the log between runs.
 */
#include "binder/binder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <utility>
#include <vector>

#include "common/file.h"
#include "common/path.h"
#include "log/log.h"
#include "settings/config.h"

namespace quirel::binder {
namespace {

namespace fs = std::filesystem;

// Matches may overlap, since the search moves on by one character: "aa" is found twice in "aaa".
size_t count(const std::string& text, std::string_view what) {
  size_t n = 0;
  for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

// A collection in a fresh folder, bound with output into <folder>/out.
class BindTest : public ::testing::Test {
 protected:
  Config config;
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so it needs a writable array and not a string
    // literal.
    char pattern[] = "/tmp/quirel-binder-XXXXXX";
    root_ = mkdtemp(pattern);
    config.OutputDirectory = root_ + "/out";
    log::resetForTesting();
    // The tests look for messages in log_, which is filled through this pointer; TearDown resets
    // the logger before the member goes away.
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
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before the code under test reads it.
    std::ofstream(p) << text;
  }
  // A page that was not written reads as "<missing>" instead of stopping the test. A check that
  // some text is absent would pass on it, so such a check needs another that proves the page
  // exists.
  std::string read(const std::string& name) {
    auto text = readFile(root_ + "/out/" + name);
    return text ? *text : std::string("<missing>");
  }
  bool exists(const std::string& name) { return fs::exists(root_ + "/out/" + name); }
  std::string index() { return root_ + "/_index.md"; }

  std::string root_;
  std::string log_;
};

// The index mixes links that count with links that do not. A section comes from a link standing in
// a list item, nested items included; the link in the paragraph, the one wrapped in emphasis and
// the one in the HTML comment are passed over. Emphasis inside the link text is flattened to plain
// words.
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
  auto list = readCollection(index());
  ASSERT_TRUE(list) << list.error().message;
  std::vector<std::pair<std::string, std::string>> got;
  // Name and path are compared as pairs in list order, so a wrong order, a lost duplicate or an
  // unresolved path fails the test.
  for (const auto& s : list->sections) got.emplace_back(s.Name, s.Path);
  std::vector<std::pair<std::string, std::string>> want = {
      {"First", root_ + "/a.md"},
      {"Starts emphasised", root_ + "/b.md"},
      {"Plain then emphasis", root_ + "/c.md"},
      {"Nested", root_ + "/sub/d.md"},
      {"Twice", root_ + "/a.md"},
  };
  EXPECT_EQ(got, want);
  // The missing file is reported once and then left out of the sections; it is no error.
  EXPECT_EQ(count(log_, "file not found, skipping"), 1u) << log_;
  EXPECT_NE(log_.find("file=" + root_ + "/ghost.md"), std::string::npos) << log_;
  ASSERT_EQ(list->webLinks.size(), 1u);
  EXPECT_EQ(list->webLinks[0].link.Name, "Web");
  EXPECT_EQ(list->webLinks[0].link.Path, "https://example.org/x.md");
  // `before` counts the sections ahead of the web link: First, Starts emphasised, Plain then
  // emphasis and Nested make 4. The missing file does not count, and Twice comes after.
  EXPECT_EQ(list->webLinks[0].before, 4u);
}

TEST_F(BindTest, ExtractReportsUnreadableIndex) {
  // A missing index is an error of the call itself, unlike a missing section file, which is only
  // logged.
  auto list = readCollection(root_ + "/nope.md");
  ASSERT_FALSE(list);
  EXPECT_NE(list.error().message.find("no such file"), std::string::npos);
}

// A web address in the section list is a link on the cover, in its place
// in the list, and never a file; a list of web addresses alone is the
// index's own text.
TEST_F(BindTest, WebAddressesInTheSectionListAreLinksOnTheCover) {
  write("a.md", "# A\n");
  write("b.md", "# B\n");
  write("_index.md",
        "---\ntitle: Book\ncollection_title: C\n---\n"
        "- [Upstream](https://example.org/x)\n- [A](a.md)\n- [Mail us](mailto:us@example.org)\n"
        "- [B](b.md)\n- [Docs](HTTP://example.org/docs)\n\n"
        "## Further reading\n\n- [Elsewhere](https://example.org/more)\n");
  for (const char* mode : {"separated", "combined"}) {
    SCOPED_TRACE(mode);
    // Both modes write index.html, so the old output goes first; otherwise a page left from the
    // separated run could satisfy the combined checks.
    fs::remove_all(root_ + "/out");
    log_.clear();
    // The tally is compared with its value before the call, as clearing log_ empties only the
    // captured text.
    const log::Tally before = log::tally();
    auto bound = Bind(config, index(), mode);
    ASSERT_TRUE(bound) << log_;
    // Two files are sections: separated gives their pages and the cover, 3, and combined gives 1.
    // The web addresses add no page.
    EXPECT_EQ(*bound, std::string(mode) == "combined" ? 1 : 3);
    EXPECT_EQ(log::tally().warnings, before.warnings) << log_;
    const std::string cover = read("index.html");
    size_t at = cover.find("<h2>Sections</h2>");
    ASSERT_NE(at, std::string::npos) << cover;
    for (const char* entry : {"href=\"https://example.org/x\">Upstream</a>", ">A</a>",
                              "href=\"mailto:us@example.org\">Mail us</a>", ">B</a>",
                              "href=\"HTTP://example.org/docs\">Docs</a>"}) {
      // Each search starts where the last entry was found, which checks the order as well as the
      // presence. After a miss `at` is npos and the remaining entries fail too.
      at = cover.find(entry, at);
      EXPECT_NE(at, std::string::npos) << entry << " in order in " << cover;
    }
    // Once means that the link stands in the section list alone and is not repeated in the index's
    // own text above it.
    EXPECT_EQ(count(cover, "Upstream"), 1u) << cover;
    EXPECT_EQ(count(cover, ">Elsewhere</a>"), 1u) << cover;
    EXPECT_LT(cover.find(">Elsewhere</a>"), cover.find("<h2>Sections</h2>")) << cover;
  }
}

TEST_F(BindTest, SeparatedWritesOnePagePerSectionAndACover) {
  // "Field Notes.md" is bound to field-notes.html, and both intro files ask for intro.html because
  // a page name is cut at the first dot.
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
  auto bound = Bind(config, index(), "separated");
  ASSERT_TRUE(bound) << bound.error().message << "\n" << log_;

  std::string notes = read("field-notes.html");
  EXPECT_TRUE(notes.starts_with("<!DOCTYPE html>"));
  EXPECT_NE(notes.find("collection-title"), std::string::npos);
  EXPECT_NE(notes.find("The Handbook"), std::string::npos);
  // A page of its own numbers footnotes without a section prefix; the combined page uses ids such
  // as footnote-1-1.
  EXPECT_NE(notes.find("data-note=\"footnote-1\""), std::string::npos);

  // Two sections agreeing up to the first dot would share one page: the
  // later gets a free name.
  EXPECT_NE(read("intro.html").find("Part one"), std::string::npos);
  EXPECT_NE(read("intro-1.html").find("Part two"), std::string::npos);
  EXPECT_NE(log_.find("page name taken, using a free one file=" + root_ + "/intro.part2.md path=" +
                      root_ + "/out/intro.html dst=" + root_ + "/out/intro-1.html"),
            std::string::npos)
      << log_;

  std::string cover = read("index.html");
  EXPECT_TRUE(cover.starts_with("<!DOCTYPE html>"));
  EXPECT_NE(cover.find("<title>Handbook</title>"), std::string::npos);
  size_t elsewhere = cover.find("href=\"https://example.org/\"");
  size_t field = cover.find("href=\"field-notes.html\"");
  ASSERT_NE(elsewhere, std::string::npos);
  ASSERT_NE(field, std::string::npos);
  EXPECT_LT(elsewhere, field) << "front-matter entries come first";
  EXPECT_EQ(count(cover, "href=\"intro.html\""), 1u);
  EXPECT_EQ(count(cover, "href=\"intro-1.html\""), 1u);
  EXPECT_EQ(log_.find("failed"), std::string::npos) << log_;
}

// A reader goes through a separated collection page by page: each section
// page ends with the way back and on, named, and the cover leads to the
// first. A file listed twice has one page; links within the collection,
// the index among them, stay in the tab.
TEST_F(BindTest, SectionPagesLeadToTheirNeighboursAndLinksStayInTheBook) {
  write("a.md",
        "# Alpha\n\nSee [Beta](b.md#later), [the cover](_index.md) and "
        "[the web](https://example.org/).\n");
  write("b.md", "# Beta\n\n## Later\n");
  write("c.md", "# Gamma\n");
  write("_index.md",
        "---\ntitle: Book\n---\n- [Alpha](a.md)\n- [Beta](b.md)\n"
        "- [Alpha again](a.md)\n- [Gamma](c.md)\n");
  auto bound = Bind(config, index(), "separated");
  ASSERT_TRUE(bound) << log_;
  // Four list entries name three files, so there are three section pages and the cover.
  EXPECT_EQ(*bound, 4);
  EXPECT_FALSE(exists("a-1.html"));

  // Cuts out the pager so that links elsewhere on the page cannot satisfy the checks; a page
  // without one gives an empty string, which the ASSERT below rejects.
  auto pager = [](const std::string& page) {
    const size_t at = page.find("<nav class=\"pager\"");
    return at == std::string::npos ? std::string() : page.substr(at, page.find("</nav>", at) - at);
  };
  struct Case {
    const char* page;
    const char* previous;  // the link's text after its label, empty: none
    const char* next;
  };
  // Each text is the start of what follows `href="`, as far as the case pins it down. The
  // neighbours follow first appearance: the repeated Alpha between Beta and Gamma is skipped, so
  // b.html leads on to c.html and c.html is last.
  const Case cases[] = {
      {"a.html", "index.html\" title=\"Previous ([)\"><span>Previous</span> Book",
       "b.html\" title=\"Next (])\"><span>Next</span> Beta"},
      {"b.html", "a.html\"", "c.html\""},
      {"c.html", "b.html\"", ""},
      {"index.html", "", "a.html\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const std::string nav = pager(read(c.page));
    ASSERT_FALSE(nav.empty());
    EXPECT_EQ(nav.find("rel=\"prev\"") != std::string::npos, *c.previous != '\0') << nav;
    EXPECT_EQ(nav.find("rel=\"next\"") != std::string::npos, *c.next != '\0') << nav;
    if (*c.previous) {
      EXPECT_NE(nav.find("rel=\"prev\" href=\"" + std::string(c.previous)), std::string::npos)
          << nav;
    }
    if (*c.next) {
      EXPECT_NE(nav.find("rel=\"next\" href=\"" + std::string(c.next)), std::string::npos) << nav;
    }
  }

  const std::string alpha = read("a.html");
  EXPECT_NE(alpha.find("<a href=\"b.html#later\">"), std::string::npos) << alpha;
  // The contents list every section once, this page's opened to its headings.
  const std::string beta = read("b.html");
  // The panel is cut out first, because the pager also links to a.html and c.html.
  const size_t toc = beta.find("<nav class=\"toc\"");
  ASSERT_NE(toc, std::string::npos);
  const std::string contents = beta.substr(toc, beta.find("</nav>", toc) - toc);
  const size_t entryA = contents.find("<a class=\"toc-h1 toc-chapter\" href=\"a.html\">Alpha</a>");
  const size_t ownHeading = contents.find("href=\"#beta\"");
  const size_t subHeading = contents.find("href=\"#later\"");
  const size_t entryC = contents.find("<a class=\"toc-h1 toc-chapter\" href=\"c.html\">Gamma</a>");
  ASSERT_NE(entryA, std::string::npos) << contents;
  ASSERT_NE(entryC, std::string::npos) << contents;
  EXPECT_LT(entryA, ownHeading);
  EXPECT_LT(ownHeading, subHeading);
  EXPECT_LT(subHeading, entryC);
  // Alpha and Gamma are the two; Beta's own entry on this page is the heading link and does not
  // have the class.
  EXPECT_EQ(count(contents, "toc-chapter"), 2u) << "Alpha listed twice has one entry";
  EXPECT_NE(alpha.find("<a href=\"index.html\">"), std::string::npos);
  EXPECT_NE(alpha.find("<a href=\"https://example.org/\" target=\"_blank\">"), std::string::npos);
  EXPECT_EQ(count(read("index.html"), "href=\"a.html\""), 3u) << "two entries and the pager";
}

TEST_F(BindTest, ACombinedBookHoldsAFileListedTwiceOnce) {
  write("a.md", "# Alpha\n\n[Home](_index.md#top-note)\n");
  write("b.md", "# Beta\n");
  // a.md stands in the list twice but has one place on the page, so both cover entries lead to the
  // same id.
  write("_index.md", "- [Alpha](a.md)\n- [Beta](b.md)\n- [Alpha again](a.md)\n");
  ASSERT_TRUE(Bind(config, index(), "combined")) << log_;
  const std::string page = read("index.html");
  // The id is left open at the end, so a second copy numbered alpha-1 would be counted too.
  EXPECT_EQ(count(page, "<h1 id=\"alpha"), 1u);
  EXPECT_EQ(count(page, "href=\"#alpha\""), 3u) << "two cover entries and the contents";
  // The index is the top of the same page, so a link to it shrinks to its fragment.
  EXPECT_NE(page.find("<a href=\"#top-note\">Home</a>"), std::string::npos);
  EXPECT_EQ(page.find("class=\"pager\""), std::string::npos);
}

TEST_F(BindTest, ASectionNamedLikeTheCoverGetsAFreeName) {
  // The cover has index.html, so index.md moves to index-1.html. That takes the name index-1.md
  // would have had, which moves on to index-1-1.html: two renames, hence two log lines.
  write("index.md", "# Section called index\n");
  write("index-1.md", "# Section called index-1\n");
  write("_index.md",
        "---\ntitle: T\ncollection_title: C\n---\n- [Index](index.md)\n- [Next](index-1.md)\n");
  ASSERT_TRUE(Bind(config, index(), "separated"));
  std::string cover = read("index.html");
  EXPECT_NE(cover.find("class=\"cover\""), std::string::npos);
  EXPECT_EQ(cover.find("Section called index"), std::string::npos);
  EXPECT_NE(read("index-1.html").find("Section called index</h1>"), std::string::npos);
  EXPECT_NE(read("index-1-1.html").find("Section called index-1</h1>"), std::string::npos);
  EXPECT_NE(cover.find("href=\"index-1.html\">Index</a>"), std::string::npos) << cover;
  EXPECT_NE(cover.find("href=\"index-1-1.html\">Next</a>"), std::string::npos) << cover;
  EXPECT_EQ(count(log_, "page name taken"), 2u) << log_;
}

// A page written over an input would destroy what it is made from: the
// binding stops before any file is made, with an error naming both files.
TEST_F(BindTest, NeverWritesOverAnInput) {
  struct Case {
    const char* name;
    const char* mode;
    std::vector<std::pair<std::string, std::string>> files;
    const char* list;
    std::string page, input;  // in the error
  };
  const Case cases[] = {
      {"its own input",
       "separated",
       {{"page.html", "<p>old page</p>"}},
       "- [Old](page.html)\n",
       "page.html",
       "page.html"},
      {"another section's input",
       "separated",
       {{"notes.md", "# Notes\n"}, {"notes.html", "<p>kept</p>"}},
       "- [A](notes.md)\n- [B](notes.html)\n",
       "notes.html",
       "notes.html"},
      {"the cover, separated",
       "separated",
       {{"index.html", "<p>kept</p>"}},
       "- [Old](index.html)\n",
       "index.html",
       "index.html"},
      {"the cover, combined",
       "combined",
       {{"index.html", "<p>kept</p>"}},
       "- [Old](index.html)\n",
       "index.html",
       "index.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty folder of the same name, since leftover pages would upset the
    // count below.
    fs::remove_all(root_);
    fs::create_directories(root_);
    config.OutputDirectory = root_;  // bound in its own folder
    for (const auto& [name, text] : c.files) write(name, text);
    write("_index.md", std::string("---\ntitle: T\n---\n") + c.list);
    log_.clear();

    auto bound = Bind(config, index(), c.mode);
    ASSERT_FALSE(bound);
    EXPECT_NE(bound.error().message.find("the page " + root_ + "/" + c.page), std::string::npos)
        << bound.error().message;
    EXPECT_TRUE(
        bound.error().message.ends_with("would overwrite the input file " + root_ + "/" + c.input))
        << bound.error().message;
    for (const auto& [name, text] : c.files) {
      auto kept = readFile(root_ + "/" + name);
      EXPECT_EQ(kept ? *kept : "<missing>", text) << name;
    }
    // Some inputs are .html themselves, so the test compares totals: with notes.md and notes.html
    // one page file must remain, the input.
    size_t pages = 0;
    for (const auto& entry : fs::directory_iterator(root_)) {
      pages += entry.path().extension() == ".html";
    }
    size_t inputPages = 0;
    for (const auto& file : c.files) inputPages += file.first.ends_with(".html");
    EXPECT_EQ(pages, inputPages) << "no page was made";
  }
}

// Links between sections follow the sections to where they were bound;
// links to anything else stay as written.
TEST_F(BindTest, LinksToOtherSectionsLeadToTheirPlace) {
  // a.md links to the same neighbour in different spellings, as with the blank written plainly and
  // as %20, and to targets that are no section.
  write("a.md",
        "# Alpha\n\n[b](b.md) [part](b.md#part-two) [c](sub/c.md) [spaced](<Field Notes.md>) "
        "[encoded](Field%20Notes.md) [notes](notes.txt) [gone](gone.md) "
        "[web](https://example.org/b.md) [here](#alpha)\n");
  write("b.md", "# Beta\n\n## Part two\n");
  write("sub/c.md", "# Gamma\n\n[back](../a.md#alpha)\n");
  write("Field Notes.md", "# Field\n");
  write("notes.txt", "plain notes");
  write("_index.md",
        "---\ntitle: T\n---\n- [A](a.md)\n- [B](b.md)\n- [C](sub/c.md)\n"
        "- [F](<Field Notes.md>)\n");
  struct Case {
    const char* mode;
    std::vector<std::string> inA;  // in this order
    std::string inC;
  };
  // One link, two outcomes: b.md#part-two becomes b.html#part-two when pages are separate and
  // #part-two when they are joined. The folder of sub/c.md disappears, as its page is c.html
  // beside the others.
  const Case cases[] = {
      {"separated",
       {"b.html", "b.html#part-two", "c.html", "field-notes.html", "field-notes.html"},
       "a.html#alpha"},
      {"combined", {"#beta", "#part-two", "#gamma", "#field", "#field"}, "#alpha"},
  };
  const std::vector<std::string> keptAsWritten = {"notes.txt", "gone.md",
                                                  "https://example.org/b.md", "#alpha"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    fs::remove_all(root_ + "/out");
    ASSERT_TRUE(Bind(config, index(), c.mode)) << log_;
    const bool separated = std::string(c.mode) == "separated";
    // In the combined page the cover links to every section first.
    const std::string a = read(separated ? "a.html" : "index.html");
    // Searching starts at Alpha's heading because the cover ahead of it has links with the same
    // targets.
    const size_t aStart = a.find("<h1 id=\"alpha\"");
    ASSERT_NE(aStart, std::string::npos);
    size_t pos = aStart;
    for (const std::string& href : c.inA) {
      pos = a.find("href=\"" + href + "\"", pos);
      ASSERT_NE(pos, std::string::npos) << href;
    }
    for (const std::string& href : keptAsWritten) {
      EXPECT_NE(a.find("href=\"" + href + "\"", aStart), std::string::npos) << href;
    }
    const std::string cPage = read(separated ? "c.html" : "index.html");
    const size_t cStart = cPage.find("<h1 id=\"gamma\"");
    ASSERT_NE(cStart, std::string::npos);
    EXPECT_NE(cPage.find("href=\"" + c.inC + "\"", cStart), std::string::npos) << c.inC;
  }
}

// On one combined page a heading repeated in a later section gets a
// numbered id; a link written to that section's own id follows it there.
TEST_F(BindTest, LinksToARepeatedHeadingFollowItsNumberedId) {
  write("a.md", "# A\n\n## Setup\n\n[theirs](b.md#setup) [mine](#setup)\n");
  write("b.md", "# B\n\n## Setup\n\n[back](a.md#setup)\n");
  write("_index.md", "---\ntitle: T\n---\n- [A](a.md)\n- [B](b.md)\n");
  ASSERT_TRUE(Bind(config, index(), "combined")) << log_;
  const std::string page = read("index.html");
  EXPECT_NE(page.find("<h2 id=\"setup-1\">"), std::string::npos);
  // The link text after the href ties each target to one link; #setup alone occurs for two of
  // them.
  EXPECT_NE(page.find("href=\"#setup-1\">theirs"), std::string::npos) << page;
  EXPECT_NE(page.find("href=\"#setup\">mine"), std::string::npos);
  EXPECT_NE(page.find("href=\"#setup\">back"), std::string::npos);
}

// Left out with their notes, a note's headings take no id, so a heading
// after them keeps the id the link was mapped to.
TEST_F(BindTest, LinksFollowHeadingIdsWithTheNotesLeftOut) {
  write("a.md", "# A\n\n<!--\n## Setup\n-->\n");
  write("b.md", "# B\n\n## Setup\n");
  write("c.md", "# C\n\n[go](b.md#setup)\n");
  write("_index.md", "---\ntitle: T\n---\n- [A](a.md)\n- [B](b.md)\n- [C](c.md)\n");
  // Kept, the heading in the comment takes "setup" first and the one in b.md becomes setup-1; left
  // out, b.md has "setup" to itself. The second run writes over the first run's page.
  for (const bool leaveOut : {false, true}) {
    SCOPED_TRACE(leaveOut);
    config.LeaveOutNotes = leaveOut;
    ASSERT_TRUE(Bind(config, index(), "combined")) << log_;
    const std::string id = leaveOut ? "setup" : "setup-1";
    const std::string page = read("index.html");
    EXPECT_NE(page.find("<h2 id=\"" + id + "\">Setup"), std::string::npos);
    EXPECT_NE(page.find("href=\"#" + id + "\">go"), std::string::npos) << page;
  }
}

// The collection title of every page links to the cover that was written,
// named after the index.
TEST_F(BindTest, CollectionTitleLeadsToTheCoverWritten) {
  write("a.md", "# A\n");
  // The index is not called _index.md here, so the cover is book.html; the last check makes sure
  // no link assumes index.html.
  write("book.md", "---\ntitle: T\ncollection_title: Shelf\n---\n- [A](a.md)\n");
  const std::string indexPath = root_ + "/book.md";
  const std::string link = "<a href=\"book.html\">Shelf</a>";
  ASSERT_TRUE(Bind(config, indexPath, "separated"));
  EXPECT_NE(read("a.html").find(link), std::string::npos);
  EXPECT_NE(read("book.html").find(link), std::string::npos);
  fs::remove_all(root_ + "/out");
  ASSERT_TRUE(Bind(config, indexPath, "combined"));
  EXPECT_NE(read("book.html").find(link), std::string::npos);
  EXPECT_EQ(read("book.html").find("href=\"index.html\""), std::string::npos);
}

// The index's own words around its section list appear on the cover, below
// the metadata block, as body text; a heading repeating the title does not.
TEST_F(BindTest, IndexTextOutsideTheSectionListShowsOnTheCover) {
  write("a.md", "# A\n");
  write("_index.md",
        "---\ntitle: Book\ncollection_title: C\n---\n# Book\n\nWelcome, *reader*.\n\n"
        "- [A](a.md)\n\n## Also\n\nSee [a](a.md) first.\n");
  for (const char* mode : {"separated", "combined"}) {
    SCOPED_TRACE(mode);
    fs::remove_all(root_ + "/out");
    ASSERT_TRUE(Bind(config, index(), mode)) << log_;
    const std::string cover = read("index.html");
    const size_t metadata = cover.find("class=\"frontmatter\"");
    const size_t welcome = cover.find("<p>Welcome, <em>reader</em>.</p>");
    const size_t also = cover.find(">Also</h2>");
    const size_t sections = cover.find("<h2>Sections</h2>");
    ASSERT_NE(metadata, std::string::npos);
    ASSERT_NE(welcome, std::string::npos) << cover;
    ASSERT_NE(also, std::string::npos);
    EXPECT_LT(metadata, welcome);
    EXPECT_LT(welcome, also);
    EXPECT_LT(also, sections);
    EXPECT_EQ(count(cover, ">Book</h1>"), 1u);
    // The contents panel of a combined page lists the section as well.
    std::string outsideContents = cover;
    // Only a page that has the panel is trimmed; without this the contents entry would make the
    // count 2.
    if (const size_t nav = cover.find("<nav class=\"toc\""); nav != std::string::npos) {
      outsideContents.erase(nav, cover.find("</nav>", nav) - nav);
    }
    EXPECT_EQ(count(outsideContents, ">A</a>"), 1u) << "the section list shows once";
    // The index's own text is relinked like a section: to the page when separated, to the
    // heading's id when combined.
    const std::string link = std::string(mode) == "separated" ? "a.html" : "#a";
    EXPECT_NE(cover.find("See <a href=\"" + link + "\""), std::string::npos) << cover;
  }
}

// An output that makes other files of the pages (PDFs) names them; the
// cover and the links between sections lead to those names.
TEST_F(BindTest, PagesAreLinkedUnderTheNamesTheOutputGivesThem) {
  write("a.md", "# A\n\n[to b](b.md)\n");
  write("b.md", "# B\n");
  write("_index.md", "---\ntitle: T\n---\n- [A](a.md)\n- [B](b.md)\n");
  // `emit` takes the place of writing files, so the pages are gathered here by base name.
  std::map<std::string, std::string> made;
  PageOutput output;
  output.fileOf = [](const std::string& html) {
    // Swaps the ending: "a.html" loses its last five characters and becomes "a.pdf". It relies on
    // the name ending in .html.
    return html.substr(0, html.size() - std::string_view(".html").size()) + ".pdf";
  };
  output.emit = [&](const std::string& path, std::string page) -> Status {
    made[std::string(path::baseName(path))] = std::move(page);
    return {};
  };
  auto bound = Bind(config, index(), "separated", output);
  ASSERT_TRUE(bound) << log_;
  EXPECT_EQ(*bound, 3);
  ASSERT_EQ(made.size(), 3u);
  EXPECT_NE(made["a.pdf"].find("href=\"b.pdf\""), std::string::npos);
  EXPECT_NE(made["index.pdf"].find("href=\"a.pdf\""), std::string::npos);
  EXPECT_NE(made["b.pdf"].find("href=\"index.pdf\""), std::string::npos) << "collection title";
  EXPECT_FALSE(exists("a.html"));
}

TEST_F(BindTest, IndexWithoutFrontMatterIsAnUntitledCollection) {
  // The only entry is missing, so the collection has no sections and still binds, with a title
  // supplied in place of the absent one.
  write("_index.md", "- [Missing](missing.md)\n");
  ASSERT_TRUE(Bind(config, index(), "separated"));
  EXPECT_NE(log_.find("no front matter found"), std::string::npos) << log_;
  EXPECT_NE(log_.find("no collection title specified!"), std::string::npos) << log_;
  std::string cover = read("index.html");
  EXPECT_NE(cover.find("<title>untitled collection</title>"), std::string::npos);
  EXPECT_NE(cover.find("untitled collection"), std::string::npos);
}

TEST_F(BindTest, ByteOrderMarkOfTheIndexIsNotContent) {
  write("a.md", "# A\n");
  // The three bytes are the UTF-8 byte order mark. Left in place, the first line would not be
  // exactly "---" and the front matter would go unseen. The hex escape ends before the dash, which
  // is no hex digit.
  write("_index.md", "\xEF\xBB\xBF---\ntitle: Marked\ncollection_title: C\n---\n- [A](a.md)\n");
  ASSERT_TRUE(Bind(config, index(), "separated"));
  // The message is matched with the index's path because a.md has no front matter either.
  EXPECT_EQ(log_.find("no front matter found file=" + index()), std::string::npos) << log_;
  EXPECT_NE(read("index.html").find("<title>Marked</title>"), std::string::npos);
  EXPECT_TRUE(exists("a.html"));
}

TEST_F(BindTest, FailingSectionStopsBeforeTheCover) {
  write("good.md", "# Good\n");
  // Writing a file into it makes "folder" a directory. It exists, so it is not skipped like a
  // missing file, but it cannot be read as a section and Bind fails.
  write("folder/keep.txt", "");
  write("_index.md", "---\ntitle: T\n---\n- [Good](good.md)\n- [Folder](folder)\n");
  auto bound = Bind(config, index(), "separated");
  ASSERT_FALSE(bound);
  EXPECT_NE(bound.error().message.find(root_ + "/folder"), std::string::npos)
      << bound.error().message;
  // Sections are written in list order and the cover last, so the good page is there and the cover
  // is not.
  EXPECT_TRUE(read("good.html").starts_with("<!DOCTYPE html>"));
  EXPECT_FALSE(exists("index.html")) << "no cover, not even an empty one";
  EXPECT_FALSE(exists("folder.html"));
}

TEST_F(BindTest, CombinedPutsEverySectionOnOnePage) {
  // Notes in the first and third section only, a closing rule in the second and no heading in the
  // third give the counts checked below.
  write("01_intro.md", "# Intro\n\nFirst.[^a]\n\n[^a]: Intro note.\n");
  write("02_middle.md", "# Middle\n\nNo notes here.\n\n---\n");
  write("03_end.md", "No heading.[^b]\n\n[^b]: End note.\n");
  write("_index.md",
        "---\ntitle: Book\ncollection_title: Book\n---\n"
        "- [Intro](01_intro.md)\n- [Middle](02_middle.md)\n- [End](03_end.md)\n");
  auto bound = Bind(config, index(), "combined");
  ASSERT_TRUE(bound) << bound.error().message << "\n" << log_;
  EXPECT_FALSE(exists("01_intro.html"));

  std::string page = read("index.html");
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
  EXPECT_TRUE(page.ends_with("</html>"));
  EXPECT_NE(page.find("href=\"#intro\""), std::string::npos);
  EXPECT_NE(page.find("href=\"#middle\""), std::string::npos);
  // The ids come from the h1, not the file name, except for 03_end.md, which has none.
  EXPECT_NE(page.find("href=\"#03_end\""), std::string::npos);
  EXPECT_NE(log_.find("no h1 found, falling back to filename slug"), std::string::npos);

  // Section footnote ids carry the section number.
  EXPECT_NE(page.find("data-note=\"footnote-1-1\""), std::string::npos);
  // The prefix is the section's place in the list: the second has no notes, yet the third remains
  // 3.
  EXPECT_NE(page.find("data-note=\"footnote-3-1\""), std::string::npos);
  EXPECT_NE(page.find("data-id=\"3-1\""), std::string::npos);
  // Two section appendices plus the page-level one.
  EXPECT_EQ(count(page, "class=\"endnotes\""), 3u);
  // Rules: after the cover, after section 1; section 2 ends with its own rule.
  EXPECT_EQ(count(page, "<hr/>"), 3u) << page;
  // The global table of contents holds the headings of all sections.
  EXPECT_NE(page.find("id=\"toc-intro\""), std::string::npos);
  EXPECT_NE(page.find("id=\"toc-middle\""), std::string::npos);
}

// The index's language and words hold for every page of the collection;
// a section's front matter changes them for its own page only.
TEST_F(BindTest, TheIndexGivesTheCollectionItsLanguage) {
  write("one.md", "# Eins\n\nText.[^a]\n\n[^a]: Fuss.\n");
  write("two.md", "---\nlang: fr\n---\n# Deux\n");
  write("_index.md",
        "---\ntitle: Buch\nlang: de\nlabels:\n  sections: Teile\n---\n"
        "- [Eins](one.md)\n- [Deux](two.md)\n");
  for (const char* mode : {"separated", "combined"}) {
    SCOPED_TRACE(mode);
    fs::remove_all(root_ + "/out");
    ASSERT_TRUE(Bind(config, index(), mode)) << log_;
    const std::string cover = read("index.html");
    // French is set in two.md only, so on the combined page the index's German stays in force.
    EXPECT_NE(cover.find("<html lang=\"de\">"), std::string::npos);
    // The index replaces this word through `labels`; Anhang below comes with the language.
    EXPECT_NE(cover.find("<h2>Teile</h2>"), std::string::npos);
    const std::string notes = std::string(mode) == "combined" ? cover : read("one.html");
    EXPECT_NE(notes.find("<h2>Anhang</h2>"), std::string::npos);
  }
  // The loop ended with a combined run, which makes no one.html or two.html, so the pages are
  // bound again.
  fs::remove_all(root_ + "/out");
  ASSERT_TRUE(Bind(config, index(), "separated")) << log_;
  EXPECT_NE(read("one.html").find("<nav class=\"toc\" aria-label=\"Inhalt\">"), std::string::npos);
  EXPECT_NE(read("two.html").find("<html lang=\"fr\">"), std::string::npos);
  EXPECT_NE(read("two.html").find("aria-label=\"Sommaire\""), std::string::npos);
}

// One page, one set of ids: a heading of a later section that has the same
// text as an earlier one is numbered on, and the cover and the table of
// contents lead to the numbered id.
TEST_F(BindTest, CombinedHeadingIdsAreUniqueAcrossThePage) {
  write("one.md", "# Intro\n\n## Setup\n");
  // Its first heading is an h2, yet the cover entry for Two has to lead to the h1, intro-1. The
  // last heading shows that code and emphasis marks leave no trace in an id.
  write("two.md", "## Overview\n\n# Intro\n\n## Setup\n\n# Run `make` *again*\n");
  write("_index.md", "---\ntitle: Book\n---\n- [One](one.md)\n- [Two](two.md)\n");
  ASSERT_TRUE(Bind(config, index(), "combined")) << log_;
  std::string page = read("index.html");
  for (const char* id : {"intro", "setup", "overview", "intro-1", "setup-1", "run-make-again"}) {
    EXPECT_EQ(count(page, std::string(" id=\"") + id + "\""), 1u) << id;
    EXPECT_EQ(count(page, std::string(" id=\"toc-") + id + "\""), 1u) << id;
  }
  EXPECT_NE(page.find("<a href=\"#intro\">One</a>"), std::string::npos) << page;
  EXPECT_NE(page.find("<a href=\"#intro-1\">Two</a>"), std::string::npos);
  EXPECT_NE(page.find("id=\"toc-setup-1\" href=\"#setup-1\""), std::string::npos);
  EXPECT_EQ(log_.find("no h1 found"), std::string::npos);
}

TEST_F(BindTest, CombinedWithNoSectionsHoldsTheCoverAndOneRule) {
  write("_index.md", "---\ntitle: Empty\n---\nNo list.\n");
  ASSERT_TRUE(Bind(config, index(), "combined"));
  std::string page = read("index.html");
  // With no section there is only the rule after the cover, and no footnotes means no endnotes
  // block; the contents panel is present even so.
  EXPECT_EQ(count(page, "<hr/>"), 1u);
  EXPECT_NE(page.find("class=\"toc\""), std::string::npos);
  EXPECT_EQ(page.find("class=\"endnotes\""), std::string::npos);
}

TEST_F(BindTest, ModeInOtherLetterCaseBindsSeparated) {
  write("a.md", "# A\n");
  write("_index.md", "---\ntitle: T\n---\n- [A](a.md)\n");
  // The mode is compared by exact case: "Combined" is not "combined" and binds as separated,
  // without an error.
  ASSERT_TRUE(Bind(config, index(), "Combined"));
  EXPECT_TRUE(exists("a.html"));
}

TEST_F(BindTest, FailingCombinedSectionWritesNothing) {
  write("a.md", "# A\n");
  // A directory stands in for an unreadable section again, but here a.md shares its page with the
  // failing one, so not even the good part is written.
  write("folder/keep.txt", "");
  write("_index.md", "---\ntitle: T\n---\n- [A](a.md)\n- [F](folder)\n");
  auto bound = Bind(config, index(), "combined");
  ASSERT_FALSE(bound);
  EXPECT_NE(bound.error().message.find(root_ + "/folder"), std::string::npos)
      << bound.error().message;
  EXPECT_FALSE(exists("index.html"));
}

// The cover's own text is checked as a page is: on the combined page a
// "#fragment" may lead into any section, on a cover page of its own only to
// the cover.
TEST_F(BindTest, TheCoversLinksAreCheckedAgainstThePageTheCoverIsOn) {
  write("a.md", "# Alpha\n\n## Deep\n");
  write("_index.md", "---\ntitle: T\n---\nStart at [the deep part](#deep).\n\n- [A](a.md)\n");
  for (const auto& [mode, warned] : {std::pair{"combined", false}, std::pair{"separated", true}}) {
    log_.clear();
    ASSERT_TRUE(Bind(config, index(), mode)) << log_;
    EXPECT_EQ(log_.find("link to an anchor that is not on the page file=" + index() +
                        " line=4 target=#deep") != std::string::npos,
              warned)
        << mode << "\n"
        << log_;
  }
}

}  // namespace
}  // namespace quirel::binder
