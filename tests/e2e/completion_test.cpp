#include <set>

#include "cli_fixture.h"

namespace quirel::e2e {
namespace {

// Completion scripts driven by the shells themselves, on a folder whose
// names hold blanks and Markdown extensions in several letter cases.
class Completion : public Cli {
 protected:
  void SetUp() override {
    Cli::SetUp();
    fs::remove_all(dir / ".quirel");
    write("my talk.md", kTalk);
    write("Notes.MARKDOWN", kTalk);
    write("other.txt", "");
    write("my settings.yaml", "");
    fs::create_directories(dir / "dir");
  }
  std::string script(const std::string& shell) {
    Finished r = quirel({"completion", shell});
    EXPECT_EQ(r.status, 0);
    return r.out;
  }
};

std::set<std::string> wordsOf(const std::string& line, char separator) {
  std::set<std::string> words;
  size_t start = 0;
  while (start <= line.size()) {
    size_t end = line.find(separator, start);
    if (end == std::string::npos) end = line.size();
    if (end > start) words.insert(line.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

struct Case {
  std::string line;  // what is typed; the last word is being completed
  std::set<std::string> offered;
};

const std::set<std::string> kBindFlags = {"-h",        "--help",  "-m",       "--mode",
                                          "-o",        "-c",      "--config", "--online-fonts",
                                          "-q",        "--quiet", "--strict", "-v",
                                          "--verbose", "--watch", "--serve",  "--port",
                                          "--host",    "--open",  "--pdf",    "--no-notes"};

const Case kCases[] = {
    {"quirel rend", {"render"}},
    {"quirel bind -", kBindFlags},
    {"quirel bind --mode ", {"separated", "combined"}},
    {"quirel bind -m c", {"combined"}},
    {"quirel render my", {"my talk.md"}},
    {"quirel render ", {"my talk.md", "Notes.MARKDOWN", "dir/"}},
    {"quirel -c my", {"my settings.yaml", "my talk.md"}},
    {"quirel render -o d", {"dir/"}},
};

// Bash gives folders without their slash; the shell adds it on insertion.
std::set<std::string> withoutSlash(const std::set<std::string>& words) {
  std::set<std::string> out;
  for (const std::string& w : words) out.insert(w.ends_with("/") ? w.substr(0, w.size() - 1) : w);
  return out;
}

TEST_F(Completion, Bash) {
  std::string driver = script("bash");
  for (const Case& c : kCases) {
    // COMP_WORDS from the typed line; a trailing blank starts an empty word.
    std::string array;
    for (const std::string& w : splitLines(std::regex_replace(c.line, std::regex(" "), "\n"))) {
      array += "'" + w + "' ";
    }
    if (c.line.ends_with(" ")) array += "'' ";
    driver += "COMP_WORDS=(" + array + "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _quirel; " +
              "IFS='|'; echo \"${COMPREPLY[*]}\"; unset IFS\n";
  }
  write("driver.bash", driver);
  Finished run = runProgram("/bin/bash", {"driver.bash"}, dir.string(), env);
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> lines = splitLines(run.out);
  ASSERT_EQ(lines.size(), std::size(kCases)) << run.out;
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(wordsOf(lines[i], '|'), withoutSlash(kCases[i].offered)) << kCases[i].line;
  }
}

TEST_F(Completion, Fish) {
  if (!fs::exists("/usr/bin/fish")) GTEST_SKIP() << "fish is not installed";
  write("quirel.fish", script("fish"));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    Finished run = runProgram(
        "/usr/bin/fish", {"--no-config", "-c", "source quirel.fish; complete -C '" + c.line + "'"},
        dir.string(), env);
    ASSERT_EQ(run.status, 0) << run.err;
    std::set<std::string> offered;
    for (const std::string& line : splitLines(run.out)) {
      offered.insert(line.substr(0, line.find('\t')));  // without the description
    }
    EXPECT_EQ(offered, c.offered);
  }
}

TEST_F(Completion, ZshScriptParses) {
  if (!fs::exists("/usr/bin/zsh")) GTEST_SKIP() << "zsh is not installed";
  write("_quirel", script("zsh"));
  Finished run = runProgram("/usr/bin/zsh", {"-n", "_quirel"}, dir.string(), env);
  EXPECT_EQ(run.status, 0) << run.err;
}

}  // namespace
}  // namespace quirel::e2e
