#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "process.h"
#include "scratch_dir.h"

namespace quirel::e2e {
namespace {

namespace fs = std::filesystem;

const char* const kTalk = "---\ntitle: A Talk\n---\n# A Talk\n\nSome *words*.\n";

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
    std::ofstream(file) << text;
  }
  Finished quirel(const std::vector<std::string>& args) {
    return runProgram(QUIREL_BINARY, args, dir.string(), env);
  }
  bool exists(const std::string& name) const { return fs::exists(dir / name); }
  std::uintmax_t size(const std::string& name) const { return fs::file_size(dir / name); }

  fs::path dir;
  std::map<std::string, std::string> env;
};

TEST_F(Cli, HelpAndParserErrorsComeBeforeAnySettings) {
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
  EXPECT_TRUE(missing.err.starts_with(
      "Error: requires at least 1 arg(s), only received 0\nUsage:\n  quirel render [flags]\n"))
      << missing.err;
  EXPECT_EQ(missing.err.find("While parsing config"), std::string::npos);

  Finished unknown = quirel({"bindd", "x.md"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.err,
            "Error: unknown command \"bindd\" for \"quirel\"\n\nDid you mean this?\n\tbind\n\n"
            "Run 'quirel --help' for usage.\n");

  Finished astOnBind = quirel({"bind", "--ast", "_index.md"});
  EXPECT_EQ(astOnBind.status, 1);
  EXPECT_TRUE(
      astOnBind.err.starts_with("Error: unknown flag: --ast\nUsage:\n  quirel bind [flags]\n"));
}

TEST_F(Cli, RejectedInputs) {
  struct Case {
    std::vector<std::string> args;
    std::string logged;
    std::string error;
  };
  const Case cases[] = {
      {{"render", "notes/talk.Md"},
       "! input file is not markdown\n",
       "Error: input file is not markdown: notes/talk.Md\n"},
      {{"render", "notes/talk.markdown"},
       "! input file is not markdown\n",
       "Error: input file is not markdown: notes/talk.markdown\n"},
      {{"render", "notes.d/talk"},
       "! input file is not markdown\n",
       "Error: input file is not markdown: notes.d/talk\n"},
      {{"bind", "index.MD"},
       "! input file not markdown file=index.MD\n",
       "Error: input file is not markdown: index.MD\n"},
      {{"bind", "ghost.md"},
       "! input file not found file=ghost.md\n",
       "Error: input file not found: ghost.md\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    Finished r = quirel(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.logged + c.error + "Usage:\n"), std::string::npos) << r.err;
  }
  EXPECT_FALSE(exists("talk.html"));
}

TEST_F(Cli, OutputFileNames) {
  const std::pair<std::string, std::string> cases[] = {
      {"notes/Talk.MD", "talk.html"},
      {"notes/my.talk.final.md", "my.html"},
      {"2024.01.notes.md", "2024.html"},
      {".hidden.md", ".html"},
      {"Grüße aus Köln.md", "grusse-aus-koln.html"},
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
    EXPECT_EQ(st.st_mode & 0111, 0u) << "pages are not executable";
  }
}

TEST_F(Cli, RenderWritesOnlyTheFirstArgument) {
  write("a.md", kTalk);
  write("b.md", kTalk);
  Finished r = quirel({"render", "a.md", "b.md", "c.md"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(exists("a.html"));
  EXPECT_FALSE(exists("b.html"));
  EXPECT_NE(r.err.find("- rendering src=a.md\n"), std::string::npos);
}

TEST_F(Cli, MissingInputLeavesAnEmptyPage) {
  Finished r = quirel({"render", "ghost.md"});
  EXPECT_EQ(r.status, 1);
  ASSERT_TRUE(exists("ghost.html"));
  EXPECT_EQ(size("ghost.html"), 0u);
  EXPECT_NE(r.err.find("! failed to render err="), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\nError: "), std::string::npos);
}

// Inputs that would otherwise block on open, read without end or fill memory.
TEST_F(Cli, UnreadableInputsFailAtOnce) {
  fs::create_directories(dir / "folder.md");
  ASSERT_EQ(::mkfifo((dir / "fifo.md").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", dir / "zero.md");
  {
    std::ofstream big(dir / "big.md");
    big << "# Big\n";
  }
  fs::resize_file(dir / "big.md", std::uintmax_t{300} << 20);
  const std::pair<std::string, std::string> cases[] = {
      {"folder.md", "Error: read folder.md: is a directory\n"},
      {"fifo.md", "Error: read fifo.md: not a regular file\n"},
      {"zero.md", "Error: read zero.md: not a regular file\n"},
      {"big.md", "Error: read big.md: file is larger than 256 MiB\n"},
  };
  for (const auto& [input, error] : cases) {
    SCOPED_TRACE(input);
    Finished r = quirel({"render", input});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(error), std::string::npos) << r.err;
  }
  Finished bind = quirel({"bind", "fifo.md"});
  EXPECT_EQ(bind.status, 1);
  EXPECT_NE(bind.err.find("Error: "), std::string::npos) << bind.err;
}

// A paragraph the parser would chew on for hours gets an error at once.
TEST_F(Cli, ParagraphTooCostlyToParseFailsAtOnce) {
  std::string text = "# Costly\n\n";
  for (int i = 0; i < 20000; ++i) text += "*em* ";
  for (int i = 0; i < 20000; ++i) text += "[link](x) ";
  write("costly.md", text + "\n");
  Finished r = quirel({"render", "costly.md"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Error: costly.md: the paragraph at line 3 holds 40000 emphasis markers "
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

  write("plain", "not a folder");
  Finished blocked = quirel({"render", "-oplain", "talk.md"});
  EXPECT_EQ(blocked.status, 1);
  EXPECT_NE(blocked.err.find("! failed to create output directory err="), std::string::npos)
      << blocked.err;
  EXPECT_NE(blocked.err.find("! failed to make output directory err="), std::string::npos);

  // The setting takes effect only when -o is given and empty.
  write(".quirel/config.yaml", "output_directory: fromfile\n");
  EXPECT_EQ(quirel({"render", "talk.md"}).status, 0);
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
  const Case cases[] = {
      {"", {}, "WARN config not found, loading defaults\n", "? "},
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
      {"embed_fonts: maybe\n", {}, "ERRO could not unmarshal config\n  err=\n  \u2502 ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    fs::remove(dir / ".quirel/config.yaml");
    if (!c.settings.empty()) write(".quirel/config.yaml", c.settings);
    std::vector<std::string> args{"render", "talk.md"};
    args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());
    Finished r = quirel(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(c.mustContain), std::string::npos) << r.err;
    if (!c.mustLack.empty()) {
      EXPECT_EQ(r.err.find(c.mustLack), std::string::npos) << r.err;
    }
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "no escape sequences into a file";
  }
}

TEST_F(Cli, ConfigFlagBeforeOrAfterTheCommand) {
  write("talk.md", kTalk);
  write("settings/s.json", R"({"Log_Level": "debug"})");
  for (auto args : {std::vector<std::string>{"-c", "settings/s.json", "render", "talk.md"},
                    std::vector<std::string>{"render", "talk.md", "--config=settings/s.json"}}) {
    Finished r = quirel(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(
        std::regex_search(r.err, std::regex(R"(\? <cli/[a-z_]+\.cpp:\d+> config show_ast=false)")))
        << r.err;
  }
  Finished upper = quirel({"render", "talk.md", "-c", "settings/s.JSON"});
  EXPECT_NE(upper.err.find("ERRO Unsupported Config Type \"JSON\"\n"), std::string::npos)
      << upper.err;
}

TEST_F(Cli, WithoutHomeTheRunStillRenders) {
  write("talk.md", kTalk);
  env.erase("HOME");
  Finished r = quirel({"render", "talk.md"});
  EXPECT_EQ(r.status, 0) << r.err;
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
  EXPECT_EQ(quirel({"render", "talk.md"}).out, "");
  Finished r = quirel({"render", "--ast", "talk.md"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Document"), std::string::npos) << r.out;
}

TEST_F(Cli, BindWritesTheCollection) {
  write("book/01_a.md", kTalk);
  write("book/_index.md", "---\ntitle: Book\ncollection_title: Book\n---\n\n- [A](01_a.md)\n");
  for (const char* mode : {"separated", "combined"}) {
    SCOPED_TRACE(mode);
    Finished r = quirel({"bind", "book/_index.md", "-m", mode});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(exists("index.html"));
    EXPECT_GT(size("index.html"), 0u);
  }
}

TEST_F(Cli, CompletionScriptsAreValidShell) {
  for (const char* shell : {"bash", "zsh", "fish"}) {
    Finished r = quirel({"completion", shell});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("quirel"), std::string::npos);
  }
  Finished bash = quirel({"completion", "bash"});
  write("completion.bash",
        bash.out +
            "COMP_WORDS=(quirel rend); COMP_CWORD=1; _quirel; echo \"${COMPREPLY[*]}\"\n"
            "COMP_WORDS=(quirel bind -); COMP_CWORD=2; _quirel; echo \"${COMPREPLY[*]}\"\n"
            "COMP_WORDS=(quirel bind -m c); COMP_CWORD=3; _quirel; echo \"${COMPREPLY[*]}\"\n");
  Finished run = runProgram("/bin/bash", {"completion.bash"}, dir.string(), env);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "render\n-h --help --host -m --mode --open --port --serve --watch -c --config "
            "--online-fonts\n"
            "combined\n");
}

}  // namespace
}  // namespace quirel::e2e
