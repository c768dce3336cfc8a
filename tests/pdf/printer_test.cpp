/*
 * Runs Printer against the real Chromium and against shell scripts that misbehave in a chosen way.
 * The fixture points TMPDIR at a fresh folder before a printer is opened and checks after the test
 * that nothing was left there. Pages come from the program's own render command or are written by
 * hand to provoke a layout error, and PDFs are read back with pdftotext. The scripts record their
 * process id, so a test can also check that the browser is gone.
 */
#include "pdf/printer.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "../e2e/process.h"
#include "scratch_dir.h"

namespace quirel::pdf {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty text, not an error.
std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each test gets its own TMPDIR, which must be empty again at its end: no
// profile or page may outlive a printer.
class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = test_support::makeScratchDir("pdf");
    // Short, so that the browser keeps its files under it.
    std::string tmpPattern = "/tmp/qp-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs the string's own writable buffer,
    // and the path is copied afterwards.
    ASSERT_NE(::mkdtemp(tmpPattern.data()), nullptr);
    tmp = tmpPattern;
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const char* old = std::getenv("TMPDIR");
    if (old != nullptr) savedTmp = old;
    ::setenv("TMPDIR", tmp.c_str(), 1);
  }
  void TearDown() override {
    // Has to come before the removal. The printers are locals of the test bodies, so they are
    // already destroyed when this runs.
    EXPECT_TRUE(fs::is_empty(tmp)) << "a temporary folder was left behind";
    fs::remove_all(tmp);
    if (savedTmp) {
      ::setenv("TMPDIR", savedTmp->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    fs::remove_all(dir);
  }

  // A browser stand-in: a shell script that notes its process id.
  std::string fakeBrowser(const std::string& body) {
    const fs::path script = dir / "fake-browser";
    std::ofstream(script) << "#!/bin/sh\necho $$ > " << (dir / "browser.pid").string() << "\n"
                          << body << "\n";
    fs::permissions(script, fs::perms::owner_all);
    return script.string();
  }
  bool fakeStillRuns() {
    const pid_t pid = std::stoi(slurp(dir / "browser.pid"));
    // Signal 0 delivers nothing and only asks whether the process exists. A process that has ended
    // but was not waited for still exists, so a false answer also means that it was reaped. The
    // script must have run first: without its id file stoi throws.
    return ::kill(pid, 0) == 0;
  }

  Result<std::unique_ptr<Printer>> printer(const std::string& browser, double timeout = 60) {
    return Printer::open({browser, "", timeout});
  }

  // The page of a Markdown text, as the program writes it.
  std::string renderedPage(const std::string& markdown) {
    std::ofstream(dir / "doc.md") << markdown;
    fs::create_directories(dir / ".quirel");
    e2e::Finished run = e2e::runProgram(QUIREL_BINARY, {"render", "doc.md"}, dir.string(),
                                        {{"HOME", dir.string()}, {"PATH", "/usr/bin:/bin"}});
    EXPECT_EQ(run.status, 0) << run.err;
    return slurp(dir / "doc.html");
  }

  // What pdftotext reads from a PDF, one page after another.
  std::string pdfText(const std::string& pdf) {
    std::ofstream(dir / "out.pdf", std::ios::binary) << pdf;
    // The dash makes pdftotext write to standard output, where run.out picks it up.
    e2e::Finished run = e2e::runProgram("/usr/bin/pdftotext", {"out.pdf", "-"}, dir.string(), {});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  }

  // Holds the scripts, pages and PDFs. They are kept out of tmp, which has to be empty at the end.
  fs::path dir;
  fs::path tmp;
  // Empty when TMPDIR was not set, so that TearDown removes the variable again and does not leave
  // it set to nothing.
  std::optional<std::string> savedTmp;
};

TEST_F(PrinterTest, OneBrowserPrintsEveryPageOfARun) {
  // The stand-in counts its starts and hands over to the real browser.
  const std::string browser =
      fakeBrowser("echo start >> " + (dir / "starts").string() + "\nexec /usr/bin/chromium \"$@\"");
  const std::string first = renderedPage("# Tides\n\nThe moon pulls the sea.\n");
  const std::string second = renderedPage("# Winds\n\nThe sun warms the land.\n");
  Result<std::unique_ptr<Printer>> opened = printer(browser);
  ASSERT_TRUE(opened) << opened.error().message;
  Result<std::string> one = (*opened)->print(first);
  ASSERT_TRUE(one) << one.error().message;
  Result<std::string> two = (*opened)->print(second);
  ASSERT_TRUE(two) << two.error().message;
  EXPECT_TRUE(one->starts_with("%PDF-"));
  EXPECT_NE(pdfText(*one).find("The moon pulls the sea."), std::string::npos);
  EXPECT_NE(pdfText(*two).find("The sun warms the land."), std::string::npos);
  // Destroys the printer while the test still runs, so that the check below can show that its
  // browser ended with it. Two pages were printed by then, yet the script noted a single start.
  opened->reset();
  EXPECT_EQ(slurp(dir / "starts"), "start\n");
  EXPECT_FALSE(fakeStillRuns());
}

TEST_F(PrinterTest, LayoutProblemsAreReportedAndTheBrowserStaysUsable) {
  struct Case {
    std::string page;
    std::string error;
  };
  // The first page lacks the script object the printer looks for. The other two define a stub
  // whose on() ignores what it is given, so the outcome rests on printDocument alone: a rejected
  // promise passes its reason on, and a resolved one without pages is an error too.
  const Case cases[] = {
      {"<html><body><p>No script at all</p></body></html>",
       "the page's layout failed: Error: the page has no paged-media script"},
      {"<html><body><script>window.PagedPolyfill = {on() {}};"
       "function printDocument() { return Promise.reject(new Error('no room for the table')); }"
       "</script></body></html>",
       "the page's layout failed: Error: no room for the table"},
      {"<html><body><script>window.PagedPolyfill = {on() {}};"
       "function printDocument() { return Promise.resolve(); }</script></body></html>",
       "the page's layout made no pages"},
  };
  Result<std::unique_ptr<Printer>> opened = printer("/usr/bin/chromium");
  ASSERT_TRUE(opened) << opened.error().message;
  for (const Case& c : cases) {
    Result<std::string> pdf = (*opened)->print(c.page);
    ASSERT_FALSE(pdf);
    EXPECT_EQ(pdf.error().message, c.error);
  }
  // Uses the same printer after three failures, so a failed layout must not leave the browser in a
  // state that spoils the next page.
  Result<std::string> good = (*opened)->print(renderedPage("# Still here\n"));
  EXPECT_TRUE(good) << good.error().message;
}

TEST_F(PrinterTest, ABrowserThatNeverAnswersIsEndedAtTheTimeLimit) {
  // Opening succeeds although the script never speaks to the printer; the failure shows at the
  // first print. The exec makes sleep the recorded process, so the last check looks at the one
  // that has to be ended.
  Result<std::unique_ptr<Printer>> opened = printer(fakeBrowser("exec sleep 600"), 0.5);
  ASSERT_TRUE(opened);
  Result<std::string> pdf = (*opened)->print("<html></html>");
  ASSERT_FALSE(pdf);
  EXPECT_EQ(pdf.error().message, "the browser did not finish the PDF within 0.5 s and was ended");
  EXPECT_FALSE(fakeStillRuns());
}

TEST_F(PrinterTest, ABrowserThatExitsIsNamedWithWhatItSaid) {
  Result<std::unique_ptr<Printer>> opened =
      printer(fakeBrowser("echo 'starting'>&2\necho 'no display found' >&2\nexit 3"));
  ASSERT_TRUE(opened);
  Result<std::string> pdf = (*opened)->print("<html></html>");
  ASSERT_FALSE(pdf);
  // The running time varies, so it is matched as a pattern. Of the two lines the script writes to
  // standard error, the message quotes the last.
  EXPECT_TRUE(std::regex_match(
      pdf.error().message,
      std::regex(R"(the browser exited after \d+\.\d s with status 3: no display found)")))
      << pdf.error().message;
}

}  // namespace
}  // namespace quirel::pdf
