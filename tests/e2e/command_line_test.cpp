#include "cli_fixture.h"

namespace quirel::e2e {
namespace {

TEST_F(Cli, VersionAndHelp) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> out;  // standard output, one pattern per line
  };
  const std::string version = "quirel " + literal(QUIREL_VERSION);
  const Case cases[] = {
      {{"--version"}, {version}},
      {{"version"}, {version}},
      {{"-q", "--version"}, {version}},
      {{"help", "render"},
       {"...", "Usage:", "  quirel render \\[flags\\] FILE\\.md\\.\\.\\.", "",
        "Examples:", "  quirel render notes/talk\\.md .*", "  quirel render -o site \\*\\.md .*",
        "  quirel render --strict .*", "  quirel render --pdf .*", "  quirel render --epub .*", "",
        "Flags:", "..."}},
      {{"bind", "--help"},
       {"...", "Usage:", "  quirel bind \\[flags\\] INDEX\\.md", "",
        "Examples:", "  quirel bind book/_index\\.md .*", "  quirel bind -m combined .*",
        "  quirel bind -o site .*", "  quirel bind -m combined --pdf .*", "  quirel bind --epub .*",
        "", "Flags:", "..."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Finished r = quirel(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(hasLines(r.out, c.out));
  }
  // Each default is stated once: the mode's in its flag line only.
  const std::string bind = quirel({"help", "bind"}).out;
  size_t separated = 0;
  for (size_t at = bind.find("(default"); at != std::string::npos;
       at = bind.find("(default", at + 1)) {
    ++separated;
  }
  EXPECT_EQ(separated, 5u) << bind;  // --mode, --jobs, -o, --host and --port
  EXPECT_NE(bind.find("(default \"separated\")"), std::string::npos);
}

// Flags may come before the command name, values included; bind writes
// where -o says, like render.
TEST_F(Cli, FlagsBeforeTheCommandAndBindIntoAFolder) {
  write("t.md", kTalk);
  write("book/01_a.md", "# A\n");
  write("book/_index.md", "---\ncollection_title: Book\n---\n\n- [A](01_a.md)\n");
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> made;
    std::string lastLine;
  };
  const Case cases[] = {
      {{"-o", "out", "render", "t.md"}, {"out/t.html"}, "- rendered to out/t.html!"},
      {{"render", "-o", "out2", "t.md"}, {"out2/t.html"}, "- rendered to out2/t.html!"},
      {{"bind", "-o", "site/deep", "book/_index.md"},
       {"site/deep/index.html", "site/deep/01_a.html"},
       "- bound 2 pages into site/deep"},
      {{"-o", "print", "-m", "COMBINED", "bind", "book/_index.md"},
       {"print/index.html"},
       "- bound 1 page into print"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Finished r = quirel(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, c.lastLine + "\n");
    for (const std::string& name : c.made) EXPECT_TRUE(exists(name)) << name;
  }
  EXPECT_FALSE(exists("01_a.html"));
  EXPECT_FALSE(exists("print/01_a.html"));
}

// quirel render --ast big.md | head -2: the reader goes away early, the
// dump ends there, and the page is still written.
TEST_F(Cli, AClosedPipeEndsOnlyTheTreeDump) {
  std::string big = "# Big\n\n";
  for (int i = 0; i < 20000; ++i) big += "A paragraph with *some* words.\n\n";
  write("big.md", big);
  Finished r = runProgram(QUIREL_BINARY, {"render", "--ast", "big.md"}, dir.string(), env, true);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "- rendered to big.html!\n");
  EXPECT_GT(size("big.html"), big.size());
}

}  // namespace
}  // namespace quirel::e2e
