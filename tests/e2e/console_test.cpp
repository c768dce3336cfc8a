/*
 * Runs the program on a small tree of Markdown files and judges it by its exit status, its
 * messages on standard error and the pages it leaves in the test folder. The fixture writes the
 * tree before every test, and most tests then walk a table of runs: a row gives the arguments and
 * what is expected, and check compares that with the finished run. Rows of one table share the
 * folder, so pages and settings from one run are still there for the next unless the loop removes
 * them. What a page holds is read separately, since check looks only at whether it exists.
 */
#include "cli_fixture.h"

namespace quirel::e2e {
namespace {

// The documents most cases below work on.
class Console : public Cli {
 protected:
  // The base class sets up first, as the writes below go into its folder. Line numbers in the
  // expected messages are counted from these texts, so a line added to one of them moves the
  // numbers in the tables too.
  void SetUp() override {
    Cli::SetUp();
    write("talk.md", kTalk);
    write("other.md", "# Other\n");
    write("plain.md", "Just text, no title.\n");
    // The image stands on the third line, after the heading and a blank one, which gives the
    // warn.md:3 of the expected warning.
    write("warn.md", "# Warn\n\n![gone](img/gone.png)\n");
    // A reference without its definition, worth one warning. The similar one in escaped.md has a
    // backslash in front, which makes it plain text, and must give none.
    write("note.md", "# Note\n\nAs said[^gone].\n");
    write("broken.md", "---\nauthor: A\ntitle: [a, b]\n---\n# Broken\n");
    write("escaped.md", "# Escaped\n\nWrite \\[^note] for a note.\n");
    // Both files map to same.html in the folder of the run, so the second must be refused rather
    // than overwrite the first.
    write("a/same.md", "# A\n");
    write("b/same.md", "# B\n");
    write("book/01_a.md", "# A\n");
    write("book/02_b.md", "# B\n");
    write("book/_index.md",
          "---\ntitle: Book\ncollection_title: Book\n---\n\n- [A](01_a.md)\n- [B](02_b.md)\n");
    // One local page and one web address: bind counts two pages, the cover and a.md, and the
    // address adds neither a page nor a warning.
    write("web/a.md", "# A\n");
    write("web/_index.md",
          "---\ncollection_title: Web\n---\n\n- [A](a.md)\n"
          "- [Upstream](https://example.org/x)\n");
    // The single listed file is missing. It is skipped with a warning and the cover is still
    // bound, hence 1 page.
    write("holes/_index.md", "---\ntitle: Holes\ncollection_title: Holes\n---\n\n- [A](gone.md)\n");
    write("links.md",
          "# L\n\n## Here\n\n[ok](#here) [gone](#nowhere)\n[file](absent.md) "
          "[web](https://example.org/)\n");
    write("linked/a.md",
          "# A\n\n[B](b.md) and [cover](_index.md) and [lost](c.md#x)\n"
          "[B's top](b.md#b) [no such heading](b.md#nowhere) [mark](page.html#there)\n"
          "[page](page.html#gone)\n");
    write("linked/b.md", "# B\n");
    write("linked/page.html", "<p id=\"there\">There</p>\n");
    write("linked/_index.md",
          "---\ncollection_title: Linked\n---\nSee [A](a.md#a) and [a lost one](nothing.md).\n\n"
          "- [A](a.md)\n- [B](b.md)\n");
    // The list is never closed, so the file is not valid YAML and the run stops before a page is
    // written.
    write("bad.yaml", "embed_fonts: true\nlog_level: [debug\n");
    // Valid JSON, but refused for its extension, which the message repeats in the letter case of
    // the name.
    write("s.JSON", "{}");
  }
};

// Patterns are regular expressions, so a literal dot or bracket of a message is escaped. A row of
// three dots stands for lines that are not spelled out.
struct Case {
  std::vector<std::string> args;
  int status;
  std::vector<std::string> lines;   // standard error, one pattern per line
  std::vector<std::string> made;    // files that must exist afterwards
  std::vector<std::string> absent;  // files that must not
};

// The checks are EXPECT ones, so a wrong row reports all its differences and the table goes on.
// Standard output is not compared here.
void check(const fs::path& dir, const Case& c, const Finished& r) {
  SCOPED_TRACE(::testing::PrintToString(c.args));
  EXPECT_EQ(r.status, c.status);
  EXPECT_TRUE(hasLines(r.err, c.lines));
  for (const std::string& name : c.made) EXPECT_TRUE(fs::exists(dir / name)) << name;
  for (const std::string& name : c.absent) EXPECT_FALSE(fs::exists(dir / name)) << name;
}

TEST_F(Console, FailuresAreFailures) {
  // Rows with status 0 are the counterpart of the strict failures: the same flag on input without
  // warnings must not fail the run. A strict failure still writes its page, so those rows list it
  // as made. With -q the warning and the rendered line are gone, but the error that explains the
  // status stays.
  const Case cases[] = {
      {{"-c", "ghost.yaml", "render", "talk.md"},
       1,
       {"! settings file not found: ghost.yaml"},
       {},
       {"talk.html"}},
      {{"render", "-c", "bad.yaml", "talk.md"},
       1,
       {"! While parsing config bad\\.yaml: .*line [0-9].*"},
       {},
       {"talk.html"}},
      {{"bind", "-c", "s.JSON", "book/_index.md"},
       1,
       {R"(! Unsupported Config Type "JSON": s\.JSON)"},
       {},
       {"index.html"}},
      {{"bind", "-m", "print", "book/_index.md"},
       1,
       {R"(Error: invalid argument "print" for "-m, --mode" flag: must be separated or combined)",
        "Usage:", "  quirel bind \\[flags\\] INDEX\\.md", "..."},
       {},
       {"index.html"}},
      {{"bind", "book/_index.md", "other.md"},
       1,
       {"Error: accepts exactly 1 arg\\(s\\), received 2", "Usage:", "..."},
       {},
       {"index.html"}},
      {{"render", "talk.md", "ghost.md", "other.md"},
       1,
       {"- rendered to talk\\.html!",
        R"(! failed to render file=ghost\.md err="open ghost\.md: no such file or directory")",
        "- rendered to other\\.html!"},
       {"talk.html", "other.html"},
       {"ghost.html"}},
      {{"render", "a/same.md", "b/same.md"},
       1,
       {"- rendered to same\\.html!",
        "! page written already by another file of this run file=b/same\\.md page=same\\.html "
        "by=a/same\\.md"},
       {"same.html"},
       {}},
      {{"--strict", "render", "warn.md"},
       1,
       {"! image not embedded: img/gone\\.png in warn\\.md:3: file not found",
        "- rendered to warn\\.html!",
        "! warnings fail the run with --strict file=warn\\.md warnings=1"},
       {"warn.html"},
       {}},
      {{"render", "-q", "--strict", "warn.md"},
       1,
       {"! warnings fail the run with --strict file=warn\\.md warnings=1"},
       {"warn.html"},
       {}},
      {{"--strict", "render", "note.md"},
       1,
       {"! footnote without its text file=note\\.md ref=\\[\\^gone\\]",
        "- rendered to note\\.html!",
        "! warnings fail the run with --strict file=note\\.md warnings=1"},
       {"note.html"},
       {}},
      {{"render", "--strict", "talk.md"}, 0, {"- rendered to talk\\.html!"}, {"talk.html"}, {}},
      {{"--strict", "render", "broken.md"},
       1,
       {R"(! error parsing front matter file=broken\.md line=3 err=.*"title\\" must be a text.*)",
        "- rendered to broken\\.html!",
        "! warnings fail the run with --strict file=broken\\.md warnings=1"},
       {"broken.html"},
       {}},
      {{"render", "--strict", "plain.md"}, 0, {"- rendered to plain\\.html!"}, {"plain.html"}, {}},
      {{"render", "--strict", "escaped.md"},
       0,
       {"- rendered to escaped\\.html!"},
       {"escaped.html"},
       {}},
      {{"bind", "--strict", "web/_index.md"}, 0, {"- bound 2 pages into \\."}, {"index.html"}, {}},
      {{"--strict", "render", "links.md"},
       1,
       {"! link to an anchor that is not on the page file=links\\.md line=5 target=#nowhere",
        "! link to a file that does not exist file=links\\.md line=6 target=absent\\.md",
        "- rendered to links\\.html!",
        "! warnings fail the run with --strict file=links\\.md warnings=2"},
       {"links.html"},
       {}},
      {{"bind", "--strict", "linked/_index.md"},
       1,
       {"! link to a file that does not exist file=linked/a\\.md line=3 target=c\\.md#x",
        "! link to an anchor that is not in its file file=linked/a\\.md line=4 "
        "target=b\\.md#nowhere",
        "! link to an anchor that is not in its file file=linked/a\\.md line=5 "
        "target=page\\.html#gone",
        "! link to a file that does not exist file=linked/_index\\.md line=4 target=nothing\\.md",
        "- bound 3 pages into \\.",
        "! warnings fail the run with --strict file=linked/_index\\.md warnings=4"},
       {"index.html"},
       {}},
      {{"bind", "--strict", "holes/_index.md"},
       1,
       {"! file not found, skipping file=holes/gone\\.md .*", "- bound 1 page into \\.",
        "! warnings fail the run with --strict file=holes/_index\\.md warnings=1"},
       {"index.html"},
       {}},
  };
  for (const Case& c : cases) {
    // Several rows make the same page. Without this removal the talk.html of the three-file run
    // would pass for the one that render --strict talk.md has to write. Removing a page that is
    // not there is no error.
    for (const char* page : {"talk.html", "other.html", "index.html", "warn.html", "same.html",
                             "note.html", "broken.html", "links.html", "a.html", "b.html"}) {
      fs::remove(dir / page);
    }
    check(dir, c, quirel(c.args));
  }
}

// Every page is written whole beside its place and renamed into it, so a
// run that fails leaves yesterday's page, and no empty or partial file.
TEST_F(Console, AFailedRunKeepsTheEarlierPage) {
  // Old pages under the names the three runs below would write; their text is compared at the end.
  write("ghost.html", "yesterday");
  write("talk.html", "yesterday");
  write("index.html", "yesterday's cover");
  // An if without a condition does not parse, so the override fails before talk.html can be
  // replaced.
  write("templates/broken.tmpl", "{{define \"frontmatter\"}}{{if}}{{end}}");
  write("broken.yaml", "tmpl_path: " + (dir / "templates/*").string() + "\n");
  write("book/03_gone.md", "# Gone\n");
  write("book/_index.md", "---\ncollection_title: Book\n---\n- [A](01_a.md)\n- [C](03_gone.md)\n");
  fs::remove(dir / "book/03_gone.md");
  // A missing section is merely skipped with a warning, as in holes/_index.md. A folder of that
  // name does exist but yields no text, so bind has to fail.
  fs::create_directories(dir / "book/03_gone.md");  // listed, but cannot be read

  const Case cases[] = {
      {{"render", "ghost.md"}, 1, {"! failed to render file=ghost\\.md .*"}, {}, {}},
      {{"-c", "broken.yaml", "render", "talk.md"},
       1,
       {"! failed to render file=talk\\.md err=.*broken\\.tmpl: template .*frontmatter.* line 1: "
        ".*"},
       {},
       {}},
      {{"bind", "book/_index.md"},
       1,
       {"...", "! failed to bind file=book/_index\\.md .*03_gone.*"},
       {},
       {}},
  };
  for (const Case& c : cases) check(dir, c, quirel(c.args));
  EXPECT_EQ(read("ghost.html"), "yesterday");
  EXPECT_EQ(read("talk.html"), "yesterday");
  EXPECT_EQ(read("index.html"), "yesterday's cover");
  // A failed bind does not take back a page it had already finished; the cover is what keeps its
  // old text.
  EXPECT_TRUE(read("01_a.html").starts_with("<!DOCTYPE html>")) << "written before the failure";
  for (const std::string& name : entries()) {
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
  }
}

TEST_F(Console, WarningsOnlyAboutWhatTheUserAskedFor) {
  struct Settings {
    std::string text;  // ~/.quirel/config.yaml, none when empty
    Case run;
  };
  const std::string missing = (dir / "nowhere").string();
  // The flags beat the file: log_level debug with -q prints nothing, and log_level error with
  // --verbose prints the details. Unknown settings are expected in alphabetical order, not in that
  // of the file, with a suggestion for near misses such as embed_font but none for colour. Level
  // names are matched with their letter case, so Debug is unknown, yet the run goes on.
  const Settings cases[] = {
      // Default settings, no override folder, no front matter: one line.
      {"", {{"render", "other.md"}, 0, {"- rendered to other\\.html!"}, {}, {}}},
      {"", {{"-q", "render", "other.md"}, 0, {}, {"other.html"}, {}}},
      {"",
       {{"render", "--quiet", "ghost.md"}, 1, {"! failed to render file=ghost\\.md .*"}, {}, {}}},
      {"",
       {{"render", "-v", "talk.md"},
        0,
        {"...", R"(\? <cli/settings_step\.cpp:\d+> config show_ast=false)", "...",
         R"(\? <[a-z]+/[a-z_]+\.cpp:\d+> found front matter:)", "...",
         R"(- <cli/[a-z_]+\.cpp:\d+> rendered to talk\.html!)"},
        {},
        {}}},
      {"log_level: debug\n", {{"render", "-q", "talk.md"}, 0, {}, {}, {}}},
      {"log_level: error\n",
       {{"--verbose", "render", "talk.md"},
        0,
        {"...", R"(- <.*> rendered to talk\.html!)"},
        {},
        {}}},
      {"embed_font: false\nloglevel: warn\ncolour: red\n",
       {{"render", "talk.md"},
        0,
        {R"(! unknown setting "colour")",
         R"(! unknown setting "embed_font"; did you mean "embed_fonts"\?)",
         R"(! unknown setting "loglevel"; did you mean "log_level"\?)",
         "- rendered to talk\\.html!"},
        {},
        {}}},
      {"log_level: Debug\n",
       {{"render", "talk.md"},
        0,
        {R"(! unknown log_level "Debug"; use debug, info, warn, error or fatal)",
         "- rendered to talk\\.html!"},
        {},
        {}}},
      // Override paths the user set are worth a warning when they are missing.
      {"js_path: " + missing + "\ntmpl_path: " + missing + "/*\n",
       {{"render", "talk.md"},
        0,
        {"! override templates not found, using embedded path=.*nowhere/\\*",
         "! override templates not found, using embedded path=.*nowhere/\\*",
         "! override asset not found, using embedded path=.*nowhere", "- rendered to talk\\.html!"},
        {},
        {}}},
      {"",
       {{"render", "warn.md", "--online-fonts"},
        0,
        {"! image not embedded: img/gone\\.png in warn\\.md:3: file not found",
         "- rendered to warn\\.html!"},
        {},
        {}}},
      {"", {{"bind", "book/_index.md"}, 0, {"- bound 3 pages into \\."}, {"index.html"}, {}}},
  };
  for (const Settings& c : cases) {
    SCOPED_TRACE(c.text);
    // An empty text means no settings file, so the last one has to go first. Otherwise the run of
    // warn.md would inherit the missing override paths of the row before it and print their
    // warnings too.
    fs::remove(dir / ".quirel/config.yaml");
    if (!c.text.empty()) write(".quirel/config.yaml", c.text);
    check(dir, c.run, quirel(c.run.args));
  }
}

// The examples that come with the program, as a new user first runs them.
TEST_F(Console, TheExamplesRunQuietly) {
  const std::string examples = std::string(QUIREL_SOURCE_DIR) + "/examples/";
  Finished talk = quirel({"render", examples + "talk/talk.md"});
  EXPECT_EQ(talk.status, 0) << talk.err;
  // Leaves room for two lines besides the final one, so a new message on a plain first run soon
  // shows up here.
  EXPECT_LE(splitLines(talk.err).size(), 3u) << talk.err;
  EXPECT_TRUE(talk.err.ends_with("- rendered to talk.html!\n")) << talk.err;

  // Each mode writes to a folder of its own, so neither run finds the other's pages.
  for (const char* mode : {"separated", "combined"}) {
    Finished book = quirel(
        {"bind", "-m", mode, "-o", "book-" + std::string(mode), examples + "handbook/_index.md"});
    EXPECT_EQ(book.status, 0) << book.err;
    EXPECT_LE(splitLines(book.err).size(), 10u) << book.err;
    // The page count is left open, and the pattern takes the singular too, since a combined book
    // may be one page.
    EXPECT_TRUE(
        hasLines(book.err, {"...", "- bound [0-9]+ pages? into book-" + std::string(mode)}));
  }
}

}  // namespace
}  // namespace quirel::e2e
