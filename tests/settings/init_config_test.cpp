/*
 * Runs InitConfig on real files and compares the filled Config and the captured log text. Each
 * test gets its own HOME in a scratch folder, so that the default file and the default paths
 * resolve there and not in the user's real home. The log state outlives a single call, so SetUp
 * starts a capture into out and TearDown ends it; tests that loop over cases reset and capture
 * again before each call.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "log/log.h"
#include "scratch_dir.h"
#include "settings/config.h"

namespace quirel {
namespace {

namespace fs = std::filesystem;

class InitConfigTest : public ::testing::Test {
 protected:
  Config config;
  void SetUp() override {
    home = quirel::test_support::makeScratchDir("settings");
    fs::create_directories(home / ".quirel");
    const char* old = std::getenv("HOME");
    // Copied into a string before setenv runs, because the pointer from getenv may no longer be
    // valid once the variable is changed.
    savedHome = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("HOME", home.c_str(), 1);
    log::captureForTesting(&out);
  }
  void TearDown() override {
    // Comes first, so that the logger no longer writes to out when the fixture and its string are
    // destroyed.
    log::resetForTesting();
    if (savedHome) ::setenv("HOME", savedHome->c_str(), 1);
    fs::remove_all(home);
  }
  std::string write(const std::string& name, const std::string& text) {
    fs::path file = home / name;
    std::ofstream(file) << text;
    return file.string();
  }
  // Log lines without their timestamps.
  std::string lines() const {
    // Takes out a prefix such as "2024/01/31 08:15:00 " wherever it occurs, blank included, so
    // that the expected texts can be compared exactly.
    return std::regex_replace(out, std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d )"), "");
  }

  fs::path home;
  std::optional<std::string> savedHome;
  std::string out;
};

TEST_F(InitConfigTest, MissingDefaultFileGivesDefaults) {
  // An empty path selects the default file under HOME. SetUp makes the .quirel folder but no
  // config.yaml in it, so what is checked below are the defaults alone.
  EXPECT_TRUE(InitConfig(config, ""));
  EXPECT_EQ(lines(), "") << "an absent default file is normal";
  EXPECT_TRUE(config.EmbedFonts);
  EXPECT_FALSE(config.ShowAST);
  EXPECT_EQ(config.LogLevel, "");
  EXPECT_EQ(config.OutputDirectory, "");
  EXPECT_EQ(config.TemplatePath, (home / ".quirel/templates/**").string());
  EXPECT_EQ(config.JSPath, (home / ".quirel/assets/scripts/script.js").string());
  EXPECT_EQ(config.PagedPath, (home / ".quirel/assets/scripts/paged.polyfill.js").string());
  EXPECT_EQ(config.BaseStylePath, (home / ".quirel/assets/styles/base.css").string());
  EXPECT_EQ(config.WebStylePath, (home / ".quirel/assets/styles/web.css").string());
  EXPECT_EQ(config.PrintStylePath, (home / ".quirel/assets/styles/print.css").string());
  EXPECT_EQ(config.BrowserPath, "");
  EXPECT_EQ(config.PdfTimeout, 60);
}

TEST_F(InitConfigTest, DefaultFileIsReadAndConfiguresTheLogger) {
  write(".quirel/config.yaml", "log_level: debug\nshow_ast: true\njs_path: /x.js\n");
  InitConfig(config, "");
  EXPECT_EQ(out, "");
  EXPECT_TRUE(config.ShowAST);
  EXPECT_EQ(config.JSPath, "/x.js");
  log::debug("after");
  // Matched against the raw text: a configured logger writes no timestamp, and at debug level it
  // adds the source position of the call.
  EXPECT_TRUE(
      std::regex_match(out, std::regex(R"(\? <settings/init_config_test\.cpp:\d+> after\n)")))
      << out;
}

TEST_F(InitConfigTest, KeysAreCaseInsensitiveButLevelIsExact) {
  // The key LOG_LEVEL is matched in any case, but the value "DEBUG" is not taken for debug. It
  // still lands in the Config as written, while the logger keeps a level that hides debug and
  // shows info.
  InitConfig(config, write("upper.json", R"({"LOG_LEVEL": "DEBUG"})"));
  EXPECT_EQ(config.LogLevel, "DEBUG");
  log::debug("hidden");
  log::info("shown");
  EXPECT_EQ(out,
            "! unknown log_level \"DEBUG\"; use debug, info, warn, error or fatal\n"
            "- shown\n");
}

// A settings file that cannot be used stops the run: one error line that
// names the file, and nothing of the file or the defaults is applied.
TEST_F(InitConfigTest, UnusableFilesAreErrors) {
  struct Case {
    std::string name, text, logged;
  };
  // The logged texts are patterns for the whole output, so a second log line would make a row
  // fail. The row with an empty name stands for a file that is not written at all.
  const Case cases[] = {
      {"config.YAML", "embed_fonts: false\n",
       R"(! Unsupported Config Type "YAML": .*/config\.YAML\n)"},
      {"broken.yaml", "embed_fonts: false\nlog_level: [debug\n",
       R"(! While parsing config .*/broken\.yaml: .*line 3.*\n)"},
      {"", "", R"(! settings file not found: .*/absent\.yaml\n)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    out.clear();
    // Undoes what the previous row's InitConfig did to the logger. The capture has to be set again
    // after the reset, not before it.
    log::resetForTesting();
    log::captureForTesting(&out);
    std::string path = c.name.empty() ? (home / "absent.yaml").string() : write(c.name, c.text);
    Status read = InitConfig(config, path);
    ASSERT_FALSE(read);
    EXPECT_TRUE(std::regex_match(lines(), std::regex(c.logged))) << lines();
    // The returned error carries the same text as the log line. Dropping the first two characters,
    // "! ", lets one pattern serve both, and the added newline matches the one at its end.
    EXPECT_TRUE(std::regex_match(read.error().message + "\n", std::regex(c.logged.substr(2))));
    // The default for this field is true, so false shows that the defaults were not applied
    // either.
    EXPECT_FALSE(config.EmbedFonts);
  }
}

TEST_F(InitConfigTest, MistakesInAReadFileAreWarnings) {
  InitConfig(config, write("c.yaml", "embed_font: false\nlog_level: verbose\ncolour: red\n"));
  // The unknown keys come in alphabetical order, not in file order, and the bad level comes last.
  // Only embed_font is close enough to a known key to get a suggestion.
  EXPECT_EQ(lines(),
            "! unknown setting \"colour\"\n"
            "! unknown setting \"embed_font\"; did you mean \"embed_fonts\"?\n"
            "! unknown log_level \"verbose\"; use debug, info, warn, error or fatal\n");
  EXPECT_TRUE(config.EmbedFonts);
}

TEST_F(InitConfigTest, FlagsChooseTheLevelOverTheFile) {
  const std::string file = write("c.yaml", "log_level: warn\ncolour: red\n");
  struct Case {
    std::string override;
    bool debugShown, infoShown, warnShown;
  };
  // The first row has no override, so the file's warn holds. The other two rows replace it, once
  // with a stricter and once with a looser level.
  const Case cases[] = {
      {"", false, false, true},
      {"error", false, false, false},
      {"debug", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.override);
    out.clear();
    log::resetForTesting();
    log::captureForTesting(&out);
    EXPECT_TRUE(InitConfig(config, file, c.override));
    // The warning about colour is itself subject to the chosen level: with "error" it must not
    // appear. The level therefore has to be set before the file's mistakes are logged.
    EXPECT_EQ(out.find("unknown setting") != std::string::npos, c.warnShown) << out;
    log::debug("a debug line");
    log::info("an info line");
    EXPECT_EQ(out.find("a debug line") != std::string::npos, c.debugShown) << out;
    EXPECT_EQ(out.find("an info line") != std::string::npos, c.infoShown) << out;
  }
}

TEST_F(InitConfigTest, UnconvertibleValueIsLoggedAsABlock) {
  const std::string file = write("c.toml", "embed_fonts = \"maybe\"\nlog_level = \"warn\"\n");
  InitConfig(config, file);
  EXPECT_EQ(lines(), "! could not unmarshal config file=" + file +
                         "\n"
                         "  err=\n"
                         "  \u2502 1 setting could not be decoded:\n"
                         "  \u2502 * embed_fonts: cannot use \"maybe\" as a boolean\n");
  // The failed value does not fall back to the default true; the field keeps the false it had
  // before the call. The other key of the same file is still applied.
  EXPECT_FALSE(config.EmbedFonts);
  EXPECT_EQ(config.LogLevel, "warn");
}

TEST_F(InitConfigTest, EmptyHomeIsAnErrorAndLeavesTheRecordEmpty) {
  ::setenv("HOME", "", 1);
  InitConfig(config, "");
  // The level word ERRO and the timestamp removed by lines() belong to the logger's unconfigured
  // form. The info line below has the same form, so the failed call left the logger as it was.
  EXPECT_EQ(lines(), "ERRO couldn't get the home directory err=\"$HOME is not defined\"\n");
  EXPECT_FALSE(config.EmbedFonts);
  EXPECT_EQ(config.TemplatePath, "");
  out.clear();
  log::info("still unconfigured");
  EXPECT_EQ(lines(), "INFO still unconfigured\n");
}

}  // namespace
}  // namespace quirel
