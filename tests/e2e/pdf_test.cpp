// PDF output and pages without speaker notes, through the program as users
// run it, checked with poppler's pdfinfo and pdftotext.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "process.h"
#include "scratch_dir.h"

namespace quirel::e2e {
namespace {

namespace fs = std::filesystem;

// The sample talk and handbook are read from the source tree; the tests send the output to their
// own folder, with -o or through the working directory.
const std::string kExamples = std::string(QUIREL_SOURCE_DIR) + "/examples";

// A file that cannot be opened gives an empty string, not an error. A check that some text is
// absent therefore needs one beside it that other text is present.
std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The level-1 and level-2 headings of a Markdown file, code blocks left out.
std::vector<std::string> topHeadings(const fs::path& markdown) {
  std::vector<std::string> headings;
  std::istringstream lines(slurp(markdown));
  bool inCode = false;
  for (std::string line; std::getline(lines, line);) {
    // Each fence line flips the state, so a shell comment such as "# install" inside a code block
    // is not taken for a heading.
    if (line.starts_with("```")) inCode = !inCode;
    std::smatch heading;
    // The whole line must match, with a space after one or two marks: "## Spring" gives "Spring",
    // while "### Deep" fails because its third mark stands where the space must be.
    if (!inCode && std::regex_match(line, heading, std::regex("#{1,2} (.+)"))) {
      // The outline shows a heading's text without its code marks.
      std::string text = heading[1];
      std::erase(text, '`');
      headings.push_back(text);
    }
  }
  return headings;
}

// Working directory, HOME and TMPDIR of their own; TMPDIR is short, so
// that the browser keeps its files under it, and must be empty at the end.
class Pdf : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = test_support::makeScratchDir("pdf-e2e");
    fs::create_directories(dir / ".quirel");
    // mkdtemp replaces the X's inside this string, so afterwards it holds the path of the folder
    // that was made.
    std::string pattern = "/tmp/qe-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    tmp = pattern;
    // This is the whole environment the program gets, since runProgram adds nothing to it. It
    // needs both folders, so it is built last; a test may change it before its first run.
    env = {{"HOME", dir.string()}, {"PATH", "/usr/bin:/bin"}, {"TMPDIR", tmp.string()}};
  }
  void TearDown() override {
    // This has to come before the removal, which would wipe out what the check looks for. Every
    // test in the class thus also checks that the program cleared its temporary files, even when
    // it failed or was interrupted.
    EXPECT_TRUE(fs::is_empty(tmp)) << "a temporary folder was left behind";
    fs::remove_all(tmp);
    fs::remove_all(dir);
  }

  // An empty cwd stands for the test's own folder, so relative document names and default output
  // paths land there.
  Finished quirel(const std::vector<std::string>& args, const fs::path& cwd = {}) {
    return runProgram(QUIREL_BINARY, args, cwd.empty() ? dir.string() : cwd.string(), env);
  }
  // The tools are named by full path and get an empty environment, so locale or other settings of
  // the calling shell cannot change their reports.
  Finished poppler(const std::string& tool, const std::vector<std::string>& args) {
    return runProgram("/usr/bin/" + tool, args, dir.string(), {});
  }
  // Page 0 means the whole document. Page 3 becomes "-f 3 -l 3", the same first and last page; the
  // closing "-" sends the text to standard output, where runProgram collects it.
  std::string pdfText(const fs::path& pdf, int page = 0) {
    std::vector<std::string> args;
    if (page > 0) args = {"-f", std::to_string(page), "-l", std::to_string(page)};
    args.insert(args.end(), {pdf.string(), "-"});
    Finished run = poppler("pdftotext", args);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  }

  // One line of pdfinfo's report, without its label; empty when missing.
  std::string info(const fs::path& pdf, const std::string& label) {
    Finished run = poppler("pdfinfo", {pdf.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    std::smatch line;
    // The label must start a line, and the second group takes the rest of that line after the
    // padding: "Pages:           7" gives "7". The label goes into the pattern unescaped, so it
    // must hold no regex characters.
    if (!std::regex_search(run.out, line, std::regex("(^|\n)" + label + ": +([^\n]*)"))) {
      return {};
    }
    return line[2];
  }

  // Checks what every printed document must have and returns its text:
  // A4 pages, each numbered and headed by the running title, and an outline.
  std::string checkPrinted(const fs::path& pdf, const std::vector<std::string>& headings,
                           const std::string& runningTitle) {
    Finished info = poppler("pdfinfo", {pdf.string()});
    EXPECT_EQ(info.status, 0) << info.err;
    // The line is compared exactly, padding included. For the same size points() gives 595 by 842,
    // the numbers the paper tests use.
    EXPECT_NE(info.out.find("Page size:       594.96 x 841.92 pts (A4)"), std::string::npos)
        << info.out;
    std::smatch pages;
    EXPECT_TRUE(std::regex_search(info.out, pages, std::regex(R"(Pages:\s+(\d+))")));
    const int count = std::stoi(pages[1]);
    EXPECT_GE(count, 2);
    for (int page = 1; page <= count; ++page) {
      // Every page carries text and its number on a line of its own.
      std::string text = pdfText(pdf, page);
      // The number must fill its line: on page 1 neither "11" nor "1 cup" counts, because a line
      // break or the start of the text has to come before it and a line break after it.
      EXPECT_TRUE(std::regex_search(text, std::regex("(^|\\n)" + std::to_string(page) + "\\n")))
          << "page " << page << ":\n"
          << text;
      // The longer running title used here has 30 characters, so the title and a two-digit page
      // number alone stay below 40, and a page holding nothing else fails.
      EXPECT_GT(text.size(), 40u) << "page " << page << " is empty";
      // The running title must be the first line of text on the page, so a title that only appears
      // somewhere in the body does not count.
      EXPECT_TRUE(text.starts_with(runningTitle + "\n")) << "page " << page << ":\n" << text;
    }
    // Skia writes the outline's titles as plain strings.
    const std::string bytes = slurp(pdf);
    for (const std::string& heading : headings) {
      // Both parentheses are part of the search, so an entry "Shaping loaves" does not pass for a
      // heading "Shaping".
      EXPECT_NE(bytes.find("/Title (" + heading + ")"), std::string::npos)
          << "no outline entry for " << heading;
    }
    return pdfText(pdf);
  }

  // A browser stand-in that notes its process id and never answers.
  void useSilentBrowser(double timeout) {
    // The script writes its own process id and then uses exec, which keeps that id for the sleep.
    // Without exec the sleep would be a child with another id, and checking the noted one would
    // say nothing about it.
    const fs::path script = dir / "silent-browser";
    std::ofstream(script) << "#!/bin/sh\necho $$ > " << (dir / "browser.pid").string()
                          << "\nexec sleep 600\n";
    // The stream above is a temporary, closed at the end of its statement, so the script is
    // complete before it becomes executable.
    fs::permissions(script, fs::perms::owner_all);
    // This replaces any settings file written earlier in the test. The timeout is in seconds; 1 is
    // written as "1", which is also how the error message shows it.
    std::ofstream(dir / ".quirel/config.yaml")
        << "browser_path: " << script.string() << "\npdf_timeout: " << timeout << "\n";
  }
  // Signal 0 delivers nothing and only asks whether the process exists. A process that has ended
  // but was not yet waited for still exists, so false means it was reaped too. The id file must
  // have been written before this is called.
  bool silentBrowserRuns() { return ::kill(std::stoi(slurp(dir / "browser.pid")), 0) == 0; }

  // This folder is the working directory, HOME and the default place for output all at once, so
  // the settings file is .quirel/config.yaml below it.
  fs::path dir;
  fs::path tmp;
  std::map<std::string, std::string> env;
};

TEST_F(Pdf, TalkAndHandbookPrintAsNumberedA4PagesWithAnOutline) {
  // The program runs in the talk's own folder, so talk.md and what it refers to are found by
  // relative path, while -o keeps the PDF out of the source tree.
  Finished talk = quirel({"render", "--pdf", "-o", dir.string(), "talk.md"}, kExamples + "/talk");
  ASSERT_EQ(talk.status, 0) << talk.err;
  // With --pdf the PDF is the only result; no page may stay beside it.
  EXPECT_FALSE(fs::exists(dir / "talk.html"));
  const std::string title = "Notes That Present Themselves";
  std::string text =
      checkPrinted(dir / "talk.pdf", topHeadings(kExamples + "/talk/talk.md"), title);
  EXPECT_NE(text.find("Writing a talk is thinking out loud, slowly."), std::string::npos);
  EXPECT_EQ(text.find("Speaker notes"), std::string::npos) << "the notes are the speaker's";
  EXPECT_EQ(info(dir / "talk.pdf", "Title"), title);
  EXPECT_EQ(info(dir / "talk.pdf", "Author"), "Mira Okafor");

  Finished book = quirel({"bind", "-m", "combined", "--pdf", kExamples + "/handbook/_index.md"});
  ASSERT_EQ(book.status, 0) << book.err;
  std::vector<std::string> headings;
  // The folder is walked in no particular order. That does no harm, because checkPrinted looks up
  // each heading on its own and does not compare their sequence.
  for (const fs::directory_entry& entry : fs::directory_iterator(kExamples + "/handbook")) {
    // The sections have names such as 01_flour-and-water; the test for "0" leaves out _index.md
    // and whatever else lies in the folder.
    if (entry.path().filename().string().starts_with("0")) {
      for (std::string& heading : topHeadings(entry.path())) headings.push_back(heading);
    }
  }
  // With no headings the outline check would loop over nothing and pass.
  ASSERT_FALSE(headings.empty());
  text = checkPrinted(dir / "index.pdf", headings, "A Small Handbook of Home Bread");
  EXPECT_NE(text.find("A Small Handbook of Home"), std::string::npos);
  EXPECT_NE(text.find("Troubleshooting"), std::string::npos);
  EXPECT_EQ(info(dir / "index.pdf", "Author"), "The quirel team");
}

TEST_F(Pdf, SeparatedCollectionPrintsEachSectionAndTheCover) {
  // Without "-m combined" each section becomes a document of its own, named after its source file,
  // and the cover becomes index.
  Finished book = quirel({"bind", "--pdf", kExamples + "/handbook/_index.md"});
  ASSERT_EQ(book.status, 0) << book.err;
  for (std::string name : {"index", "01_flour-and-water", "02_starter", "03_shaping", "04_baking",
                           "05_troubleshooting"}) {
    EXPECT_TRUE(fs::exists(dir / (name + ".pdf"))) << name;
    EXPECT_FALSE(fs::exists(dir / (name + ".html"))) << name;
  }
  EXPECT_NE(pdfText(dir / "02_starter.pdf").find("Daily feeding"), std::string::npos);
}

TEST_F(Pdf, NoNotesLeavesTheSpeakerNotesOutOfPageAndPdf) {
  std::ofstream(dir / "talk.md") << "# Talk\n\nSaid aloud.\n\n<!--\nOnly for the speaker.\n-->\n\n"
                                    "Inline <!-- TODO check the figures --> remark.\n";
  ASSERT_EQ(quirel({"render", "--no-notes", "talk.md"}).status, 0);
  const std::string page = slurp(dir / "talk.html");
  EXPECT_NE(page.find("Said aloud."), std::string::npos);
  // The two comments differ in kind: one is a block of its own, the other sits inside a paragraph.
  // Both must go, though only the first reads like a speaker note.
  EXPECT_EQ(page.find("Only for the speaker."), std::string::npos);
  EXPECT_EQ(page.find("TODO check the figures"), std::string::npos);

  ASSERT_EQ(quirel({"render", "--pdf", "--no-notes", "talk.md"}).status, 0);
  const std::string text = pdfText(dir / "talk.pdf");
  EXPECT_NE(text.find("Said aloud."), std::string::npos);
  EXPECT_EQ(text.find("Only for the speaker."), std::string::npos);

  // The same document without the flag does carry the note. This shows that its absence above is
  // the flag's doing.
  ASSERT_EQ(quirel({"render", "talk.md"}).status, 0);
  EXPECT_NE(slurp(dir / "talk.html").find("Only for the speaker."), std::string::npos);
}

// Two level-1 chapters of two short level-2 sections each, and a footnote:
// the whole fits on one page of any paper.
const std::string kTides =
    "# Tides\n\nWater rises twice a day.[^moon]\n\n## Spring\n\nHigh.\n\n## Neap\n\nLow.\n\n"
    "[^moon]: The moon pulls hardest.\n\n";
const std::string kCurrents = "# Currents\n\nWater moves.\n\n## Ebb\n\nOut.\n\n## Flood\n\nIn.\n";
// The two halves are separate strings so that the collection test can use them as two sections.
// All three are set up in the order they stand in, so the joined text must come after its parts.
const std::string kChapters = kTides + kCurrents;

// The page size pdfinfo reports, in points, rounded.
std::pair<int, int> points(const std::string& size) {
  std::smatch numbers;
  // "594.96 x 841.92 pts (A4)" gives 595 and 842. Text without a size gives 0 and 0, which matches
  // no paper, so a missing report fails the comparison.
  if (!std::regex_search(size, numbers, std::regex(R"(([\d.]+) x ([\d.]+) pts)"))) return {};
  return {static_cast<int>(std::lround(std::stod(numbers[1]))),
          static_cast<int>(std::lround(std::stod(numbers[2])))};
}

TEST_F(Pdf, PageBreakAndPaperSetTheNumberAndSizeOfPages) {
  struct Case {
    std::string settings;     // the settings file
    std::string frontMatter;  // the document's
    int pages;
    std::pair<int, int> size;  // in points
  };
  const std::pair<int, int> a4{595, 842};
  // The seven pages are Tides, Spring, Neap, Currents, Ebb, Flood and the appendix. With h1 only
  // Currents starts a new page, which makes two, and with none all fits on one. The mixed rows
  // show that front matter wins over the settings, that "H2" works in capitals, and that
  // "landscape" alone turns the default A4.
  const Case cases[] = {
      // Before each level-2 heading, the second level-1 heading and the appendix.
      {"", "", 7, a4},
      {"page_break: h1\n", "", 2, a4},
      {"page_break: h1\n", "page_break: none", 1, a4},
      {"page_break: none\n", "page_break: H2", 7, a4},
      {"paper: letter\n", "", 7, {612, 792}},
      {"paper: letter\n", "paper: A5 landscape", 7, {595, 420}},
      {"", "paper: landscape\npage_break: h1", 2, {842, 595}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings + " / " + c.frontMatter);
    // Opening the file empties it first, so nothing of the previous case's settings is left; a
    // case without settings gets an empty file.
    std::ofstream(dir / ".quirel/config.yaml") << c.settings;
    std::ofstream(dir / "tides.md")
        << (c.frontMatter.empty() ? "" : "---\n" + c.frontMatter + "\n---\n") << kChapters;
    Finished run = quirel({"render", "--pdf", "tides.md"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(info(dir / "tides.pdf", "Pages"), std::to_string(c.pages));
    const std::pair<int, int> size = points(info(dir / "tides.pdf", "Page size"));
    // One point of leeway allows for paper sizes that are not whole points: A5 is 419.53 points on
    // its short side, listed here as 420.
    EXPECT_NEAR(size.first, c.size.first, 1);
    EXPECT_NEAR(size.second, c.size.second, 1);
    // The appendix closes the document.
    const std::string last = pdfText(dir / "tides.pdf", c.pages);
    EXPECT_NE(last.find("The moon pulls hardest."), std::string::npos) << last;
  }
}

TEST_F(Pdf, ACombinedCollectionStartsEachSectionOnAPage) {
  fs::create_directories(dir / "book");
  std::ofstream(dir / "book/one.md") << kTides;
  std::ofstream(dir / "book/two.md") << kCurrents;
  struct Case {
    std::string frontMatter;  // the index's
    int pages;
  };
  // The cover, then each section; with h2 also each level-2 section and the
  // first section's appendix.
  const Case cases[] = {{"", 3}, {"page_break: h2\n", 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frontMatter);
    std::ofstream(dir / "book/_index.md")
        << "---\ntitle: Water\nauthor: Ada Brook\ncollection_title: Water\n"
        << c.frontMatter << "---\n\n- [One](one.md)\n- [Two](two.md)\n";
    Finished run = quirel({"bind", "-m", "combined", "--pdf", "book/_index.md"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(info(dir / "index.pdf", "Pages"), std::to_string(c.pages));
    EXPECT_EQ(info(dir / "index.pdf", "Title"), "Water");
    EXPECT_EQ(info(dir / "index.pdf", "Author"), "Ada Brook");
  }
}

TEST_F(Pdf, AWrongPrintSettingIsReportedAndTheDefaultUsed) {
  std::ofstream(dir / "tides.md") << "---\npaper: A3\n---\n" << kChapters;
  Finished run = quirel({"render", "--pdf", "tides.md"});
  // The unusable value is only a warning here: the run succeeds and prints on A4. With --strict,
  // at the end of the test, the same document makes the run fail.
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("paper in the front matter: cannot use \"A3\" as a paper"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("tides.md"), std::string::npos) << run.err;
  EXPECT_EQ(points(info(dir / "tides.pdf", "Page size")), (std::pair<int, int>{595, 842}));
  EXPECT_EQ(quirel({"--strict", "render", "--pdf", "tides.md"}).status, 1);
}

// Without front matter the first level-1 heading names the PDF and heads
// its pages.
TEST_F(Pdf, TheFirstHeadingIsTheTitleWithoutFrontMatter) {
  std::ofstream(dir / "tides.md") << kChapters;
  ASSERT_EQ(quirel({"render", "--pdf", "tides.md"}).status, 0);
  EXPECT_EQ(info(dir / "tides.pdf", "Title"), "Tides");
  EXPECT_EQ(info(dir / "tides.pdf", "Author"), "");
  // Page 1 is left out because the heading itself stands there; on pages 2 to 7 a first line
  // "Tides" can only be the running title.
  for (int page = 2; page <= 7; ++page) {
    EXPECT_TRUE(pdfText(dir / "tides.pdf", page).starts_with("Tides\n")) << page;
  }
}

TEST_F(Pdf, SpeakerNotesArePrintedOnlyWhenAskedFor) {
  std::ofstream(dir / "talk.md") << "# Talk\n\nSaid aloud.\n\n<!--\nOnly for the speaker.\n-->\n";
  struct Case {
    std::vector<std::string> flags;
    bool notesInPdf;
  };
  // Leaving the flag out and giving --no-notes come to the same for a PDF: notes are printed only
  // with --with-notes. Each case overwrites the talk.pdf of the one before.
  const Case cases[] = {{{}, false}, {{"--with-notes"}, true}, {{"--no-notes"}, false}};
  for (const Case& c : cases) {
    std::vector<std::string> args{"render", "--pdf", "talk.md"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    ASSERT_EQ(quirel(args).status, 0);
    const std::string text = pdfText(dir / "talk.pdf");
    EXPECT_NE(text.find("Said aloud."), std::string::npos);
    EXPECT_EQ(text.find("Only for the speaker.") != std::string::npos, c.notesInPdf) << text;
  }
  Finished both = quirel({"render", "--no-notes", "--with-notes", "talk.md"});
  EXPECT_EQ(both.status, 1);
  EXPECT_NE(both.err.find("--no-notes and --with-notes cannot be combined"), std::string::npos)
      << both.err;
  // The runs above wrote only PDFs, so a page found here would come from the refused command.
  EXPECT_FALSE(fs::exists(dir / "talk.html"));
}

TEST_F(Pdf, WithoutABrowserNothingIsWritten) {
  std::ofstream(dir / "talk.md") << "# Talk\n";
  // The folder does not exist, so a search along PATH finds no browser. The program itself still
  // starts, because execve takes its path as given and does not search.
  env["PATH"] = (dir / "empty").string();
  Finished run = quirel({"render", "--pdf", "talk.md"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("PDF output needs Chromium or Chrome; install the chromium package or "
                         "set browser_path"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(dir / "talk.pdf"));
  EXPECT_FALSE(fs::exists(dir / "talk.html"));
}

// An output folder that cannot be written fails the run at once: the
// browser is never started, and nothing is left behind.
TEST_F(Pdf, AnUnwritableFolderFailsBeforeTheBrowserStarts) {
  std::ofstream(dir / "talk.md") << "# Talk\n";
  useSilentBrowser(600);
  fs::create_directories(dir / "locked");
  // The folder can be listed and entered but not written to. Reading stays allowed because the
  // last check has to look inside.
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  struct Case {
    std::string folder;
    std::string flag;
  };
  // talk.md is a file, so no folder can be made below it, not even by the superuser. These two
  // cases therefore hold for any user.
  std::vector<Case> cases = {{"talk.md/out", "--pdf"}, {"talk.md/out", "--epub"}};
  // The superuser writes into any folder whatever its permissions say.
  if (::geteuid() != 0) cases.push_back({"locked", "--pdf"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder + " " + c.flag);
    Finished run = quirel({"render", c.flag, "-o", c.folder, "talk.md"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot write to the output directory dir=" + c.folder),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(dir / "browser.pid")) << "the browser was started";
  }
  EXPECT_TRUE(fs::is_empty(dir / "locked"));
}

TEST_F(Pdf, LiveFormsRefuseIt) {
  std::ofstream(dir / "talk.md") << "# Talk\n";
  for (const char* live : {"--watch", "--serve"}) {
    Finished run = quirel({"render", "--pdf", live, "talk.md"});
    EXPECT_EQ(run.status, 1) << live;
    EXPECT_NE(run.err.find("--pdf cannot be combined with --watch or --serve"), std::string::npos)
        << run.err;
  }
}

TEST_F(Pdf, ABrowserOutOfTimeIsEndedAndTheOldPdfKept) {
  std::ofstream(dir / "talk.md") << "# Talk\n";
  std::ofstream(dir / "talk.pdf") << "the good one";
  useSilentBrowser(1);
  Finished run = quirel({"render", "--pdf", "talk.md"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("the browser did not finish the PDF within 1 s and was ended"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("talk.pdf"), std::string::npos) << run.err;
  // The earlier file must survive with its content unchanged, so a failed run may not empty or
  // replace it.
  EXPECT_EQ(slurp(dir / "talk.pdf"), "the good one");
  EXPECT_FALSE(silentBrowserRuns());
}

TEST_F(Pdf, CtrlCEndsTheBrowserAndRemovesItsFolder) {
  std::ofstream(dir / "talk.md") << "# Talk\n";
  // The limit lies far beyond the waits in this test, so what ends the browser is the interrupt
  // and not the timeout.
  useSilentBrowser(600);
  Running run;
  startProgram(run, QUIREL_BINARY, {"render", "--pdf", "talk.md"}, dir.string(), env);
  // The stand-in writes its id once started; then the program waits on it.
  for (int i = 0; i < 600 && !fs::exists(dir / "browser.pid"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The shell creates browser.pid before echo fills it, so the file may still be empty when it is
  // first seen. The pause lets the number arrive before it is read.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(fs::exists(dir / "browser.pid"));
  // interrupt() gives -1 for a program ended by a signal; one that caught the signal and exited by
  // itself would give its exit status. That the browser's folder is gone is checked in TearDown.
  EXPECT_EQ(run.interrupt(), -1) << "ended by the signal, as Ctrl+C ends a program";
  EXPECT_FALSE(silentBrowserRuns());
  EXPECT_FALSE(fs::exists(dir / "talk.pdf"));
}

}  // namespace
}  // namespace quirel::e2e
