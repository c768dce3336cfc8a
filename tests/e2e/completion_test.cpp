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

const std::set<std::string> kBindFlags = {
    "-h",        "--help",         "-m",           "--mode",  "-o",       "-c",
    "--config",  "--online-fonts", "-q",           "--quiet", "--strict", "-v",
    "--verbose", "--watch",        "--serve",      "--port",  "--host",   "--open",
    "--pdf",     "--no-notes",     "--with-notes", "--epub",  "--output", "-j",
    "--jobs"};

const Case kCases[] = {
    {"quirel rend", {"render"}},
    {"quirel bind -", kBindFlags},
    {"quirel bind --mode ", {"separated", "combined"}},
    {"quirel bind -m c", {"combined"}},
    {"quirel render my", {"my talk.md"}},
    {"quirel render ", {"my talk.md", "Notes.MARKDOWN", "dir/"}},
    {"quirel -c my", {"my settings.yaml", "my talk.md"}},
    {"quirel render -o d", {"dir/"}},
    {"quirel bind --output d", {"dir/"}},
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

// zsh completes only inside its line editor, so the script runs in an
// interactive zsh on a pseudo-terminal; compadd is wrapped to note every
// word offered, as the shell would insert it.
constexpr const char* kZshInit = R"(PS1='' RPROMPT=''
fpath=("$PWD" $fpath)
autoload -Uz compinit && compinit -u -D
zstyle ':completion:*' list-grouped false
compadd() {
  if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then builtin compadd "$@"; return $?; fi
  typeset -a hits
  builtin compadd -A hits "$@"
  (( $#hits )) && print -rl -- ${^hits} >> offered
  builtin compadd "$@"
}
offeredAll() { print -r -- '--end--' >> offered }
comppostfuncs=(offeredAll)
bindkey '^I' complete-word
: > ready
)";

constexpr const char* kZshDriver = R"(zmodload zsh/zpty
zpty z zsh -f -i
zpty -w z "cd '$PWD' && source ./init.zsh"
for i in {1..300}; do [[ -e ready ]] && break; zpty -r -t z out; sleep 0.1; done
zpty -w z "$1"$'\t'
for i in {1..300}; do [[ -e offered ]] && grep -qx -- --end-- offered && break; zpty -r -t z out; sleep 0.1; done
zpty -d z
grep -vx -- --end-- offered
)";

TEST_F(Completion, Zsh) {
  if (!fs::exists("/usr/bin/zsh")) GTEST_SKIP() << "zsh is not installed";
  write("_quirel", script("zsh"));
  Finished parse = runProgram("/usr/bin/zsh", {"-n", "_quirel"}, dir.string(), env);
  ASSERT_EQ(parse.status, 0) << parse.err;
  write("init.zsh", kZshInit);
  write("driver.zsh", kZshDriver);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    fs::remove(dir / "ready");
    fs::remove(dir / "offered");
    Finished run = runProgram("/usr/bin/zsh", {"-f", "driver.zsh", c.line}, dir.string(), env);
    std::set<std::string> offered;
    for (const std::string& word : splitLines(run.out)) {
      // A blank is escaped: the name stays one word on the command line.
      offered.insert(std::regex_replace(word, std::regex(R"(\\ )"), " "));
    }
    EXPECT_EQ(offered, withoutSlash(c.offered)) << run.err;
  }
}

}  // namespace
}  // namespace quirel::e2e
