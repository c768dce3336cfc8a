/*
 * Runs the built program with real arguments and checks its exit status, its output and the files
 * it leaves. Each test prepares inputs through the Cli fixture, calls quirel() and compares the
 * Finished result. The tests go from argument errors and refused inputs to output names, settings,
 * log format, the tree dump and binding. Log lines are expected on standard error, which leaves
 * standard output to the help text and the tree.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "cli_fixture.h"

namespace quirel::e2e {
namespace {

TEST_F(Cli, HelpAndParserErrorsComeBeforeAnySettings) {
  // The settings are deliberately broken YAML, so a run that loaded them before handling its
  // arguments would show a config error in the checks below.
  write(".quirel/config.yaml", "log_level: [broken\n");
  Finished root = quirel({});
  EXPECT_EQ(root.status, 0);
  EXPECT_TRUE(
      root.out.starts_with("Formats markdown files into presentable or readable "
                           "documents.\n\nUsage:\n  quirel [command]\n"));
  EXPECT_EQ(root.err, "");

  Finished missing = quirel({"render"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_TRUE(
      missing.err.starts_with("Error: requires at least 1 arg(s), only received 0\nUsage:\n"
                              "  quirel render [flags] FILE.md...\n"))
      << missing.err;
  EXPECT_EQ(missing.err.find("While parsing config"), std::string::npos);

  Finished unknown = quirel({"bindd", "x.md"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.err,
            "Error: unknown command \"bindd\" for \"quirel\"\n\nDid you mean this?\n\tbind\n\n"
            "Run 'quirel --help' for usage.\n");

  // The render command accepts --ast, so this shows that flags belong to one command and are not
  // shared with bind.
  Finished astOnBind = quirel({"bind", "--ast", "_index.md"});
  EXPECT_EQ(astOnBind.status, 1);
  EXPECT_TRUE(astOnBind.err.starts_with(
      "Error: unknown flag: --ast\nUsage:\n  quirel bind [flags] INDEX.md\n"));
}

// A runtime error is its one log line: no "Error:" line, no usage.
TEST_F(Cli, RejectedInputs) {
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  // None of these files exist, yet the first four are refused for their names, so the extension is
  // checked before the file is looked up. In notes.d/talk the dot belongs to the folder and does
  // not count as an extension. Only ghost.md passes that check and is reported as not found.
  const Case cases[] = {
      {{"render", "notes/talk.txt"}, "! input file is not markdown file=notes/talk.txt\n"},
      {{"render", "notes.d/talk"}, "! input file is not markdown file=notes.d/talk\n"},
      {{"render", "talk.mdx"}, "! input file is not markdown file=talk.mdx\n"},
      {{"bind", "index.txt"}, "! input file is not markdown file=index.txt\n"},
      {{"bind", "ghost.md"}, "! input file not found file=ghost.md\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    Finished r = quirel(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.line);
    EXPECT_EQ(r.out, "");
  }
  // A refused run leaves nothing behind; .quirel is the folder that SetUp made.
  EXPECT_EQ(entries(), std::vector<std::string>{".quirel"});
}

TEST_F(Cli, OutputFileNames) {
  // The output name is the input's base name cut at its first dot, in lower case, with accented
  // letters and spaces replaced. So my.talk.final.md gives my.html, and .hidden.md, with nothing
  // before its first dot, gives just .html. Pages land in the working directory even when the
  // input lies in notes/.
  const std::pair<std::string, std::string> cases[] = {
      {"notes/Talk.MD", "talk.html"},
      {"notes/my.talk.final.md", "my.html"},
      {"2024.01.notes.md", "2024.html"},
      {".hidden.md", ".html"},
      {"Grüße aus Köln.md", "grusse-aus-koln.html"},
      {"notes/lower.Md", "lower.html"},
      {"notes/long.markdown", "long.html"},
      {"SHOUT.MARKDOWN", "shout.html"},
  };
  for (const auto& [input, output] : cases) {
    SCOPED_TRACE(input);
    write(input, kTalk);
    Finished r = quirel({"render", input});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("- rendered to " + output + "!\n"), std::string::npos) << r.err;
    ASSERT_TRUE(exists(output));
    EXPECT_GT(size(output), 0u);
    struct stat st {};
    ::stat((dir / output).c_str(), &st);
    // The mask 0111 covers the execute bits of owner, group and others.
    EXPECT_EQ(st.st_mode & 0111, 0u) << "pages are not executable";
  }
}

// Inputs that would otherwise block on open, read without end or fill memory.
TEST_F(Cli, UnreadableInputsFailAtOnce) {
  fs::create_directories(dir / "folder.md");
  ASSERT_EQ(::mkfifo((dir / "fifo.md").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", dir / "zero.md");
  {
    // The inner block closes the stream before the resize, so the heading is already in the file
    // when it grows.
    std::ofstream big(dir / "big.md");
    big << "# Big\n";
  }
  // Growing the file needs no data written: 300 MiB is 314572800 bytes, above the limit of
  // 268435456.
  fs::resize_file(dir / "big.md", std::uintmax_t{300} << 20);
  const std::pair<std::string, std::string> cases[] = {
      {"folder.md", "read folder.md: is a directory"},
      {"fifo.md", "read fifo.md: not a regular file"},
      {"zero.md", "read zero.md: not a regular file"},
      {"big.md", "read big.md: file is larger than 256 MiB"},
  };
  for (const auto& [input, error] : cases) {
    SCOPED_TRACE(input);
    // The input is given relative to the working directory, so the message holds no scratch path
    // and can be compared whole.
    Finished r = quirel({"render", input});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "! failed to render file=" + input + " err=\"" + error + "\"\n");
  }
  Finished bind = quirel({"bind", "fifo.md"});
  EXPECT_EQ(bind.status, 1);
  EXPECT_EQ(bind.err, "! failed to bind file=fifo.md err=\"read fifo.md: not a regular file\"\n");
}

// A paragraph the parser would chew on for hours gets an error at once.
TEST_F(Cli, ParagraphTooCostlyToParseFailsAtOnce) {
  std::string text = "# Costly\n\n";
  for (int i = 0; i < 20000; ++i) text += "*em* ";
  for (int i = 0; i < 20000; ++i) text += "[link](x) ";
  write("costly.md", text + "\n");
  Finished r = quirel({"render", "costly.md"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("costly.md: the paragraph at line 3 holds 40000 emphasis markers "
                       "and 20000 link ends"),
            std::string::npos)
      << r.err;
}

TEST_F(Cli, OutputDirectory) {
  write("talk.md", kTalk);
  Finished nested = quirel({"render", "-o", "out/deeper", "talk.md"});
  EXPECT_EQ(nested.status, 0) << nested.err;
  EXPECT_TRUE(exists("out/deeper/talk.html"));
  EXPECT_NE(nested.err.find("- rendered to out/deeper/talk.html!\n"), std::string::npos);

  // A regular file already has the name wanted for the folder, so making the directory must fail.
  // The value is also glued to -o here, unlike above.
  write("plain", "not a folder");
  Finished blocked = quirel({"render", "-oplain", "talk.md"});
  EXPECT_EQ(blocked.status, 1);
  EXPECT_TRUE(hasLines(blocked.err, {"! failed to make output directory file=talk.md err=\"mkdir "
                                     "plain: not a directory\""}));

  // The setting takes effect only when -o is given and empty.
  write(".quirel/config.yaml", "output_directory: fromfile\n");
  EXPECT_EQ(quirel({"render", "talk.md"}).status, 0);
  // Checked before the second run, so that the page found afterwards can only come from that run.
  EXPECT_FALSE(exists("fromfile/talk.html"));
  EXPECT_EQ(quirel({"render", "-o", "", "talk.md"}).status, 0);
  EXPECT_TRUE(exists("fromfile/talk.html"));
}

TEST_F(Cli, SettingsAndLogLevels) {
  write("talk.md", kTalk);
  struct Case {
    std::string settings;  // HOME/.quirel/config.yaml, none when empty
    std::vector<std::string> extraArgs;
    std::string mustContain;
    std::string mustLack;
  };
  // An empty mustContain is found in any text, so the "error" row tests only that "rendering" is
  // absent. The "Debug" row shows that level names are case-sensitive, since the debug line does
  // not appear. A show_ast setting in the file has no effect on the logged value, and an unusable
  // embed_fonts value is reported while the run still succeeds with status 0.
  const Case cases[] = {
      {"", {}, "- rendered to talk.html!\n", "config not found"},
      {"", {"-v"}, "> config not found, loading defaults path=", "WARN"},
      {"log_level: debug\n", {}, "> config show_ast=false\n", "WARN"},
      {"log_level: debug\n",
       {"--online-fonts"},
       "> config embed_fonts=false\n",
       "embed_fonts=true"},
      {"log_level: debug\nembed_fonts: false\n",
       {},
       "> config embed_fonts=false\n",
       "embed_fonts=true"},
      {"log_level: Debug\n", {}, "- rendered to talk.html!\n", "config show_ast"},
      {"log_level: error\n", {}, "", "rendering"},
      {"show_ast: true\nlog_level: debug\n", {}, "> config show_ast=false\n", "show_ast=true"},
      {"embed_fonts: maybe\n", {}, "! could not unmarshal config file=", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    // Removes the settings of the previous case; it is no error when there are none.
    fs::remove(dir / ".quirel/config.yaml");
    if (!c.settings.empty()) write(".quirel/config.yaml", c.settings);
    std::vector<std::string> args{"render", "talk.md"};
    args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());
    Finished r = quirel(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(c.mustContain), std::string::npos) << r.err;
    // Searching for an empty string always succeeds at position 0, so an empty mustLack has to be
    // skipped or the check would fail.
    if (!c.mustLack.empty()) {
      EXPECT_EQ(r.err.find(c.mustLack), std::string::npos) << r.err;
    }
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "no escape sequences into a file";
  }
}

TEST_F(Cli, ConfigFlagBeforeOrAfterTheCommand) {
  write("talk.md", kTalk);
  // The debug line expected below appears only if the key is recognised despite its capitals.
  write("settings/s.json", R"({"Log_Level": "debug"})");
  for (auto args : {std::vector<std::string>{"-c", "settings/s.json", "render", "talk.md"},
                    std::vector<std::string>{"render", "talk.md", "--config=settings/s.json"}}) {
    Finished r = quirel(args);
    EXPECT_EQ(r.status, 0);
    // The pattern accepts any source file in cli/ and any line number, so moving the log call
    // within that folder does not break the test.
    EXPECT_TRUE(
        std::regex_search(r.err, std::regex(R"(\? <cli/[a-z_]+\.cpp:\d+> config show_ast=false)")))
        << r.err;
  }
  // Only s.json was written, yet the error is about the type: the extension is checked first, and
  // in its exact case.
  Finished upper = quirel({"render", "talk.md", "-c", "settings/s.JSON"});
  EXPECT_EQ(upper.status, 1);
  EXPECT_EQ(upper.err, "! Unsupported Config Type \"JSON\": settings/s.JSON\n");
}

TEST_F(Cli, WithoutHomeTheRunStillRenders) {
  write("talk.md", kTalk);
  // Only the program's environment changes, not that of the test process.
  env.erase("HOME");
  Finished r = quirel({"render", "talk.md"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Without a home directory the log lines carry a time and a level word, in place of the single
  // marks such as "!" and "-" that other tests expect.
  EXPECT_TRUE(std::regex_search(
      r.err,
      std::regex(R"(\d\d:\d\d:\d\d ERRO couldn't get the home directory err=".*HOME.*"\n)")));
  EXPECT_TRUE(
      std::regex_search(r.err, std::regex(R"(\d\d:\d\d:\d\d INFO rendered to talk\.html!)")))
      << "the logger stays unconfigured: " << r.err;
  EXPECT_TRUE(exists("talk.html"));
}

TEST_F(Cli, AstFlagDumpsTheTreeToStandardOutput) {
  write("talk.md", kTalk);
  // The same run without the flag prints nothing to standard output, so the tree found below comes
  // from --ast.
  EXPECT_EQ(quirel({"render", "talk.md"}).out, "");
  Finished r = quirel({"render", "--ast", "talk.md"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Document"), std::string::npos) << r.out;
}

TEST_F(Cli, BindWritesTheCollection) {
  write("book/01_a.md", kTalk);
  // The link is relative to the index file's own folder: 01_a.md lies beside it in book/, not in
  // the working directory.
  write("book/_index.md", "---\ntitle: Book\ncollection_title: Book\n---\n\n- [A](01_a.md)\n");
  for (const char* mode : {"separated", "combined"}) {
    SCOPED_TRACE(mode);
    Finished r = quirel({"bind", "book/_index.md", "-m", mode});
    EXPECT_EQ(r.status, 0) << r.err;
    // In both modes the result is index.html in the working directory, not in book/ beside the
    // source.
    EXPECT_TRUE(exists("index.html"));
    EXPECT_GT(size("index.html"), 0u);
  }
}

}  // namespace
}  // namespace quirel::e2e
