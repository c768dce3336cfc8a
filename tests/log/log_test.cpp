/*
 * Pins down the exact text the logger writes, from one quoted value up to whole lines sent by
 * several threads. The Quote, Line and Style cases call functions with their inputs passed in, so
 * they need no logger set up. The Logger cases drive the shared logger: the fixture points its
 * output at a string, setupLogger picks the level, and the test reads the string back. Because
 * that state outlives a test, the fixture resets it afterwards. Two side paths are covered too:
 * lines held back until released, and warnings collected in a list for one run.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "log/line.h"
#include "log/log.h"
#include "log/quote.h"
#include "log/style.h"

namespace quirel::log {
namespace {

// Taken once here, so each line built with it names this declaration as its caller. The caller
// test asks it for the line number instead of spelling it out, so code may move without breaking
// the expectation.
const std::source_location kHere = std::source_location::current();

// Both flags off give the console layout without a caller, and the empty timestamp does not show
// in it. Without a palette the result holds no escape sequences, so the tables can compare plain
// text.
std::string plain(Level level, std::string_view message, Fields fields) {
  return formatLine(LineFormat{false, false, Palette::None}, level, message, fields, kHere, "");
}

TEST(Quote, EscapesLikeAQuotedText) {
  struct Case {
    std::string in, want;
  };
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"back\\slash", R"("back\\slash")"},
      {"tab\there\n", R"("tab\there\n")"},
      {std::string("nul\0x", 5), R"("nul\x00x")"},
      {"\x7f", R"("\x7f")"},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},                 // printable UTF-8 stays
      {"zero\xe2\x80\x8bwidth", R"("zero\u200bwidth")"},  // U+200B is a format character
      {"bad\xff", R"("bad\xff")"},                        // invalid UTF-8 byte
      {"cut\xc3", R"("cut\xc3")"},                        // truncated sequence
      {"\xf3\xa0\x80\x81", R"("\U000e0001")"},
      {"", R"("")"},
  };
  for (const Case& c : cases) EXPECT_EQ(quote(c.in), c.want) << c.in;
}

TEST(Quote, OnlyBlanksAndUnprintablesNeedQuoting) {
  EXPECT_FALSE(needsQuoting("notes/talk.md"));
  // Quotes, equals signs and backslashes alone do not ask for quoting, although quote() escapes
  // two of them once a value is quoted for another reason.
  EXPECT_FALSE(needsQuoting("say\"hi\"=x\\"));
  EXPECT_FALSE(needsQuoting("\xc3\xa9t\xc3\xa9"));
  EXPECT_TRUE(needsQuoting("notes/my talk.md"));
  EXPECT_TRUE(needsQuoting("a\tb"));
  // The literal is cut in two because a hex escape takes every hex digit that follows: written in
  // one piece, the b of "break" would become part of \xa0. The character itself is a no-break
  // space, which counts as a blank.
  EXPECT_TRUE(
      needsQuoting("no\xc2\xa0"
                   "break"));
  // There is no blank in this value; the escape byte alone forces quoting, so a value cannot pass
  // a terminal sequence through unquoted.
  EXPECT_TRUE(needsQuoting("\x1b[0m"));
}

TEST(Line, ConsoleLayout) {
  struct Case {
    Level level;
    std::string message;
    std::vector<std::pair<std::string, std::string>> fields;
    std::string want;
  };
  // Warn and Error share the mark "!". An empty message leaves no double blank behind the mark, an
  // empty value is written as "" so that it stays visible, and a field with an empty key is
  // dropped together with its value.
  const Case cases[] = {
      {Level::Info, "rendering", {{"src", "notes/talk.md"}}, "- rendering src=notes/talk.md\n"},
      {Level::Warn,
       "no front matter found",
       {{"file", "notes/my talk.md"}},
       "! no front matter found file=\"notes/my talk.md\"\n"},
      {Level::Error,
       "failed to render",
       {{"err", "open ghost.md: no such file or directory"}},
       "! failed to render err=\"open ghost.md: no such file or directory\"\n"},
      {Level::Debug, "config", {{"show_ast", "false"}}, "? config show_ast=false\n"},
      {Level::Info, "", {{"title", ""}}, "- title=\"\"\n"},
      {Level::Info, "rendered to talk.html!", {}, "- rendered to talk.html!\n"},
      {Level::Warn, "skip", {{"", "dropped"}, {"kept", "1"}}, "! skip kept=1\n"},
  };
  for (const Case& c : cases) {
    std::vector<Field> fields;
    for (const auto& [k, v] : c.fields) fields.emplace_back(k, v);
    // Fields is an initializer_list; build the line from a fixed-size list instead.
    std::string got;
    // The length of a braced list is fixed when compiling, so each field count needs its own call.
    // The last branch passes exactly two fields; a case with three needs a branch of its own.
    switch (fields.size()) {
      case 0:
        got = plain(c.level, c.message, {});
        break;
      case 1:
        got = plain(c.level, c.message, {fields[0]});
        break;
      default:
        got = plain(c.level, c.message, {fields[0], fields[1]});
        break;
    }
    EXPECT_EQ(got, c.want);
  }
}

TEST(Line, MultiLineValuesBecomeIndentedBlocks) {
  const std::string error = "2 settings could not be decoded:\n* embed_fonts: \"maybe\"\n* x\ty\n";
  // A value with a line break inside is laid out as a block, one bar per line. The break at its
  // very end adds no empty bar line. Within the block quotes stay bare, as the line structure
  // already marks the value's limits, but a tab is still written as \t.
  EXPECT_EQ(plain(Level::Error, "could not unmarshal config", {{"err", error}}),
            "! could not unmarshal config\n"
            "  err=\n"
            "  \u2502 2 settings could not be decoded:\n"
            "  \u2502 * embed_fonts: \"maybe\"\n"
            "  \u2502 * x\\ty\n");
  // A field after a block starts on a new line and keeps its usual separating blank, which is why
  // b=3 is indented by one and not by two.
  EXPECT_EQ(plain(Level::Info, "m", {{"a", "one\ntwo"}, {"b", "3"}}),
            "- m\n  a=\n  \u2502 one\n  \u2502 two\n b=3\n");
}

TEST(Line, CallerIsFolderFileAndLine) {
  std::string line = formatLine(LineFormat{false, true, Palette::None}, Level::Debug, "config",
                                {{"embed_fonts", true}}, kHere, "");
  // Of the whole source path only the last folder and the file name are expected, so the result
  // does not depend on where the sources are checked out.
  EXPECT_EQ(line,
            "? <log/log_test.cpp:" + std::to_string(kHere.line()) + "> config embed_fonts=true\n");
}

TEST(Line, FallbackLayoutHasTimestampAndCapitalLabels) {
  const LineFormat fallback{true, false, Palette::None};
  // The timestamp is passed in as text, which lets the expected line be fixed. Labels have four
  // letters here, so Error becomes ERRO.
  EXPECT_EQ(formatLine(fallback, Level::Warn, "config not found, loading defaults", {}, kHere,
                       "2024/03/09 17:05:03"),
            "2024/03/09 17:05:03 WARN config not found, loading defaults\n");
  EXPECT_EQ(formatLine(fallback, Level::Error, "couldn't get the home directory",
                       {{"err", "$HOME is not defined"}}, kHere, "T"),
            "T ERRO couldn't get the home directory err=\"$HOME is not defined\"\n");
  // The clock's value cannot be predicted, so only the shape of the timestamp is checked.
  EXPECT_TRUE(std::regex_match(localTimestamp(), std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d)")));
}

TEST(Line, Styling) {
  const LineFormat extended{false, false, Palette::Extended};
  // At Error level in the console layout the err field stands out: its key takes the colour of the
  // mark and its value is bold. The file field beside it gets a dim key and a plain value. Each
  // styled piece ends with its own reset, so no style runs into the next piece.
  EXPECT_EQ(
      formatLine(extended, Level::Error, "failed", {{"err", "boom"}, {"file", "a"}}, kHere, ""),
      "\x1b[38;5;204m!\x1b[0m failed "
      "\x1b[38;5;204merr\x1b[0m\x1b[2m=\x1b[0m\x1b[1mboom\x1b[0m "
      "\x1b[2mfile\x1b[0m\x1b[2m=\x1b[0ma\n");
  const LineFormat basic{false, false, Palette::Basic};
  EXPECT_EQ(formatLine(basic, Level::Warn, "w", {}, kHere, ""), "\x1b[93m!\x1b[0m w\n");
  const LineFormat fallback{true, false, Palette::Extended};
  // In this fallback line at Info level, err is styled like any other field, with a dim key and a
  // plain value, while the label is bold and coloured.
  EXPECT_EQ(formatLine(fallback, Level::Info, "i", {{"err", "x"}}, kHere, "T"),
            "T \x1b[1;38;5;86mINFO\x1b[0m i \x1b[2merr\x1b[0m\x1b[2m=\x1b[0mx\n");
}

TEST(Style, PaletteFollowsTerminalConventions) {
  // Order matters in these cases: a false first argument gives no colour whatever the terminal
  // type, and so do a set second argument and the type "dumb". Only then do "256color" in the type
  // or "truecolor" in the last argument choose the extended palette. A null type still gets the
  // basic one.
  EXPECT_EQ(choosePalette(false, nullptr, "xterm-256color", nullptr), Palette::None);
  EXPECT_EQ(choosePalette(true, "1", "xterm-256color", nullptr), Palette::None);
  EXPECT_EQ(choosePalette(true, nullptr, "dumb", nullptr), Palette::None);
  EXPECT_EQ(choosePalette(true, nullptr, "xterm-256color", nullptr), Palette::Extended);
  EXPECT_EQ(choosePalette(true, nullptr, "xterm", "truecolor"), Palette::Extended);
  EXPECT_EQ(choosePalette(true, nullptr, "xterm", nullptr), Palette::Basic);
  EXPECT_EQ(choosePalette(true, nullptr, nullptr, nullptr), Palette::Basic);
}

TEST(Style, NearestBasicColour) {
  // Indexes from 16 to 231 form a cube, 16 + 36r + 6g + b with each part from 0 to 5. So 196 is
  // r=5 alone and maps to bright red, 9, and 86 is r=1, g=5, b=4 and maps to bright cyan, 14.
  // Index 244 lies on the grey ramp and gives 8, and 9 is already basic and maps to itself.
  const std::pair<int, int> cases[] = {{9, 9},  {196, 9}, {220, 11}, {231, 15},
                                       {16, 0}, {244, 8}, {86, 14},  {63, 12}};
  for (auto [index, want] : cases) EXPECT_EQ(nearestBasicColour(index), want) << index;
}

// The logger is handed the address of out, so the reset in TearDown has to come before the fixture
// is destroyed. It also keeps the level set by one test from reaching the next.
class Logger : public ::testing::Test {
 protected:
  void SetUp() override { captureForTesting(&out); }
  void TearDown() override { resetForTesting(); }
  std::string out;
};

TEST_F(Logger, UnconfiguredWritesLikeTheFallback) {
  debug("hidden");
  info("rendering", {{"src", "a.md"}});
  fallback::warn("config not found, loading defaults");
  // The pattern is a raw literal over several lines: its line breaks are matched as they stand, so
  // indenting the continuation lines would break the match. The hidden debug line shows that info
  // is the level before any setup.
  EXPECT_TRUE(
      std::regex_match(out, std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d INFO rendering src=a\.md
\d{4}/\d\d/\d\d \d\d:\d\d:\d\d WARN config not found, loading defaults
)"))) << out;
}

TEST_F(Logger, LevelsFromTheSettingAreComparedExactly) {
  struct Case {
    std::string level;
    std::string want;  // which of debug/info/warn/error appear
  };
  // Only the four exact lower-case names and "fatal" are understood. Other spellings, the empty
  // text included, act like "info".
  const Case cases[] = {
      {"debug", "DIWE"}, {"info", "IWE"},  {"warn", "WE"},   {"error", "E"},     {"fatal", ""},
      {"", "IWE"},       {"Debug", "IWE"}, {"DEBUG", "IWE"}, {"warning", "IWE"},
  };
  for (const Case& c : cases) {
    // Each round goes back to the unconfigured state first, so the level of the previous case
    // cannot linger; the capture is then set again before the setup.
    resetForTesting();
    out.clear();
    captureForTesting(&out);
    setupLogger(c.level);
    debug("D");
    info("I");
    warn("W");
    error("E");
    std::string seen;
    for (char ch : std::string("DIWE")) {
      // The blank before and the break after the letter tie the match to a whole message, so a
      // letter inside a caller or a label is not counted.
      if (out.find(std::string(" ") + ch + "\n") != std::string::npos) seen += ch;
    }
    EXPECT_EQ(seen, c.want) << c.level;
    // A "<" can only come from the caller, which is written at level debug alone.
    EXPECT_EQ(out.find('<') != std::string::npos, c.level == "debug") << c.level << out;
    EXPECT_FALSE(std::regex_search(out, std::regex(R"((^|\n)\d)"))) << "no timestamp: " << out;
  }
}

TEST_F(Logger, ConcurrentLinesStayWhole) {
  setupLogger("info");
  constexpr int kThreads = 8, kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i)
        info("encoded", {{"img", "pictures/image " + std::to_string(t)}, {"n", i}});
    });
  }
  // The captured string is read only after every writer has been joined.
  for (auto& thread : threads) thread.join();
  std::istringstream lines(out);
  std::string line;
  int count = 0;
  // A torn or mixed line fails this pattern, and a lost one shows in the count, which must be 8 *
  // 200 = 1600. The single \d for the thread number holds for up to ten threads.
  const std::regex whole(R"(- encoded img="pictures/image \d" n=\d+)");
  while (std::getline(lines, line)) {
    EXPECT_TRUE(std::regex_match(line, whole)) << line;
    ++count;
  }
  EXPECT_EQ(count, kThreads * kLines);
}

TEST_F(Logger, HeldLinesWaitForTheirTurnAndCountThen) {
  setupLogger("info");
  HeldLines first, second;
  // Tallies may already hold counts from earlier tests, so the checks below compare with this
  // starting point.
  const Tally before = tally();
  std::thread([&] {
    Holding holding(&second);
    warn("second", {{"n", 2}});
    // A thread working for this one reports with it.
    std::thread([held = heldHere()] {
      // The pointer was read on the outer thread while its Holding was in force; this line puts
      // the same holder in force on the helper thread.
      Holding passed(held);
      info("second, helper");
    }).join();
  }).join();
  std::thread([&] {
    Holding holding(&first);
    error("first");
  }).join();
  info("direct");
  // Held lines count neither as output nor in the tally until they are released, while a line from
  // a thread without a holder is written at once.
  EXPECT_EQ(out, "- direct\n");
  EXPECT_EQ(tally().warnings, before.warnings);
  EXPECT_EQ(tally().errors, before.errors);
  // The order of release decides the order of output: second was logged earlier but is released
  // later, so it comes last. Within one holder the lines keep the order in which they were logged.
  first.release();
  second.release();
  EXPECT_EQ(out, "- direct\n! first\n! second n=2\n- second, helper\n");
  EXPECT_EQ(tally().warnings, before.warnings + 1);
  EXPECT_EQ(tally().errors, before.errors + 1);
  // The holders were in force on other threads only, so this thread has none.
  EXPECT_EQ(heldHere(), nullptr);
}

// The preview's banner gets a run's warnings and errors as the console
// words them, from any thread, also when the level hides them.
TEST_F(Logger, KeptWarningsAreTheRunsOwn) {
  setupLogger("error");
  warn("before the run");
  // Collecting starts here, so the warning logged before it must not turn up in the list.
  keepWarnings();
  warn("link to a file that does not exist", {{"file", "a.md"}, {"line", 3}, {"target", "b c.md"}});
  info("rendering");
  std::thread([] { error("image not embedded", {{"file", "a.md"}}); }).join();
  const std::vector<std::string> kept = takeKeptWarnings();
  warn("after the run");
  // Kept texts carry no mark and no line break. The warning is kept although level "error" hides
  // it from the console, and the info line is not kept at all.
  EXPECT_EQ(kept, (std::vector<std::string>{
                      "link to a file that does not exist file=a.md line=3 target=\"b c.md\"",
                      "image not embedded file=a.md"}));
  EXPECT_EQ(out, "! image not embedded file=a.md\n") << "the console shows what its level shows";
  // The second take is empty, which shows both that the first one emptied the list and that the
  // later warning was not collected.
  EXPECT_TRUE(takeKeptWarnings().empty());
}

}  // namespace
}  // namespace quirel::log
