// Sections rendered side by side must give what one after the other gives:
// the same files, byte for byte, and the same log, line for line.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "binder/binder.h"
#include "log/log.h"
#include "settings/config.h"

namespace quirel::binder {
namespace {

namespace fs = std::filesystem;

// What one bind made: its pages in the order given, its log, its outcome.
struct Outcome {
  std::vector<BoundPage> pages;
  std::string log;
  bool ok = false;
};

// One section of each kind that touches state the threads share: code for
// the highlighter, strikethrough, formulas and tables for the parser's
// shared tables, repeated headings and cross-section fragments for the
// combined page's ids, notes, warnings from the images and the footnotes.
std::string sectionText(int n) {
  const std::string name = std::to_string(n);
  const std::string next = std::to_string(n % 9 + 1);
  const char* languages[] = {"python", "cpp", "go", "bash", "javascript", "rust"};
  std::string text = "# Chapter " + name + "\n\n";
  text +=
      "## Overview\n\nSee [the next one](s" + next + ".md#overview) and [the index](_index.md).";
  text += " Some ~~old~~ new text, a formula $x_" + name + "^2$ and `code`.[^n]\n\n";
  text +=
      "```" + std::string(languages[n % 6]) + "\nint value = " + name + "; // \"text\"\n```\n\n";
  text += "| a | b |\n|---|--:|\n| ~~" + name + "~~ | $y$ |\n\n";
  text += "<!--\nA speaker's note.\n-->\n\n## Overview\n\nAgain.\n\n";
  // Long enough that parses on two threads overlap.
  for (int line = 0; line < 300; ++line) text += "Line ~~" + name + "~~ and $z$ and *more*.\n";
  text += "\n";
  if (n % 3 == 0) text += "![missing](no-such-" + name + ".png)\n\n";
  if (n % 4 == 0) text += "An orphan[^gone].\n\n";
  text += "[^n]: The note of chapter " + name + ".\n";
  return text;
}

class ParallelBindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quirel-parallel-XXXXXX";
    root_ = mkdtemp(pattern);
    std::string list;
    for (int n = 1; n <= 9; ++n) {
      write("s" + std::to_string(n) + ".md", sectionText(n));
      list += "- [Chapter " + std::to_string(n) + "](s" + std::to_string(n) + ".md)\n";
    }
    // A file listed twice is bound once.
    list += "- [Chapter 2 again](s2.md)\n";
    write("_index.md", "---\ntitle: Book\ncollection_title: Book\n---\n\n" + list);
  }
  void TearDown() override {
    log::resetForTesting();
    fs::remove_all(root_);
  }

  void write(const std::string& name, const std::string& text) {
    std::ofstream(fs::path(root_) / name) << text;
  }

  Outcome bind(const std::string& mode, unsigned jobs) {
    Outcome run;
    log::resetForTesting();
    log::captureForTesting(&run.log);
    log::setupLogger("debug");
    Config config;
    config.OutputDirectory = root_ + "/out";
    config.Jobs = jobs;
    PageOutput output;
    output.emit = [&run](const std::string& path, std::string page) -> Status {
      run.pages.push_back({path, std::move(page)});
      return {};
    };
    run.ok = Bind(config, root_ + "/_index.md", mode, output).has_value();
    log::resetForTesting();
    return run;
  }

  void expectSame(const Outcome& serial, const Outcome& parallel) {
    EXPECT_EQ(serial.ok, parallel.ok);
    ASSERT_EQ(serial.pages.size(), parallel.pages.size());
    for (size_t i = 0; i < serial.pages.size(); ++i) {
      EXPECT_EQ(serial.pages[i].path, parallel.pages[i].path);
      EXPECT_TRUE(serial.pages[i].text == parallel.pages[i].text)
          << serial.pages[i].path << " differs";
    }
    EXPECT_EQ(serial.log, parallel.log);
  }

  std::string root_;
};

TEST_F(ParallelBindTest, ParallelBindWritesWhatSerialBindWrites) {
  for (const char* mode : {"separated", "combined"}) {
    SCOPED_TRACE(mode);
    const Outcome serial = bind(mode, 1);
    ASSERT_TRUE(serial.ok) << serial.log;
    // The fixture is meant to warn; a log without warnings would test less.
    EXPECT_NE(serial.log.find("image not embedded"), std::string::npos) << serial.log;
    EXPECT_NE(serial.log.find("footnote without its text"), std::string::npos) << serial.log;
    // Threads finish in a different order each time.
    for (unsigned jobs : {2u, 8u}) {
      SCOPED_TRACE(jobs);
      expectSame(serial, bind(mode, jobs));
    }
  }
}

TEST_F(ParallelBindTest, AFailingSectionStopsAtTheSamePlace) {
  fs::create_directories(fs::path(root_) / "folder");
  std::string index = "---\ntitle: Book\n---\n\n";
  for (int n = 1; n <= 9; ++n) {
    index += "- [C](s" + std::to_string(n) + ".md)\n";
    if (n == 4) index += "- [Folder](folder)\n";
  }
  write("_index.md", index);
  for (const char* mode : {"separated", "combined"}) {
    SCOPED_TRACE(mode);
    const Outcome serial = bind(mode, 1);
    ASSERT_FALSE(serial.ok);
    expectSame(serial, bind(mode, 4));
  }
}

}  // namespace
}  // namespace quirel::binder
