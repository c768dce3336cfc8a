/*
 * Runs the quirel binary for the end-to-end tests and matches what it prints. A test writes its
 * inputs into its own scratch folder, calls quirel() and then inspects the returned status and
 * output or the files left behind. hasLines() splits output into lines and matches them against
 * patterns, and literal() quotes fixed text for use inside such a pattern.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "process.h"
#include "scratch_dir.h"

namespace quirel::e2e {

namespace fs = std::filesystem;

inline const char* const kTalk = "---\ntitle: A Talk\n---\n# A Talk\n\nSome *words*.\n";

// A fresh folder per test that is both the working directory and HOME.
class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = quirel::test_support::makeScratchDir("e2e");
    fs::create_directories(dir / ".quirel");
    env = {{"HOME", dir.string()}, {"PATH", "/usr/bin:/bin"}};
  }
  void TearDown() override { fs::remove_all(dir); }

  void write(const std::string& name, const std::string& text) {
    fs::path file = dir / name;
    fs::create_directories(file.parent_path());
    // The temporary stream is flushed and closed at the end of this statement, so the program
    // started next sees the whole text.
    std::ofstream(file) << text;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir / name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  Finished quirel(const std::vector<std::string>& args) {
    return runProgram(QUIREL_BINARY, args, dir.string(), env);
  }
  bool exists(const std::string& name) const { return fs::exists(dir / name); }
  std::uintmax_t size(const std::string& name) const { return fs::file_size(dir / name); }
  // Every entry of a folder, hidden ones included.
  std::vector<std::string> entries(const std::string& folder = ".") const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir / folder)) {
      names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order, so the names are sorted to be comparable with a
    // literal list.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir;
  // The environment passed to the program; a test may change it before calling quirel().
  std::map<std::string, std::string> env;
};

// A final newline adds no empty line: "a\n\nb\n" gives "a", "" and "b".
inline std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Whether the lines match the patterns one by one; each pattern is a
// regular expression for one whole line, and "..." stands for any number
// of lines.
inline bool linesMatch(const std::vector<std::string>& lines, size_t line,
                       const std::vector<std::string>& patterns, size_t pattern) {
  if (pattern == patterns.size()) return line == lines.size();
  if (patterns[pattern] == "...") {
    // Tries every length for the gap, none included. With lines a, b, c and patterns "a", "...",
    // "c", skip 1 fails on b and skip 2 matches.
    for (size_t skip = line; skip <= lines.size(); ++skip) {
      if (linesMatch(lines, skip, patterns, pattern + 1)) return true;
    }
    return false;
  }
  // The bounds test has to come first, as earlier patterns may have used up the lines.
  return line < lines.size() && std::regex_match(lines[line], std::regex(patterns[pattern])) &&
         linesMatch(lines, line + 1, patterns, pattern + 1);
}

inline ::testing::AssertionResult hasLines(const std::string& text,
                                           const std::vector<std::string>& patterns) {
  if (linesMatch(splitLines(text), 0, patterns, 0)) return ::testing::AssertionSuccess();
  std::string expected;
  for (const std::string& p : patterns) expected += "  " + p + "\n";
  return ::testing::AssertionFailure() << "expected lines:\n" << expected << "got:\n" << text;
}

// A text as a regular expression that matches it literally.
inline std::string literal(const std::string& text) {
  // For example, talk.html becomes talk\.html, whose dot no longer matches any character.
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(text, special, R"(\$&)");
}

}  // namespace quirel::e2e
