/*
 * Checks the command line from its argument words to the exit status, the printed text and the
 * values an action sees. The helper run() builds the command tree with actions that only record
 * what reaches them, catches both output streams as strings and returns everything in one Ran. The
 * helper tree() builds a second tree by the same function, and tests take the expected usage and
 * help from it, so that wording is pinned only where a test spells it out. Parsing, errors,
 * version and suggestions come first, then the help texts and the manual page.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/help.h"
#include "cli/manual.h"
#include "cli/run.h"
#include "cli/tree.h"

namespace quirel::cli {
namespace {

// Runs the real tree with recording actions instead of rendering.
struct Ran {
  int status = 0;
  std::string out, err;
  // Stays empty when no action ran, which is how the error and help tests tell that parsing
  // stopped in time.
  std::string ran;  // "render" or "bind"
  std::vector<std::string> args;
  std::string config, mode;
  bool onlineFonts = false;
  // A copy taken while the action runs, so a later run cannot change what this one saw.
  FlagVariables flags;
};

// The words in args leave out the program name: the first one is already a flag or a command. The
// result is what the recording action hands back, so a test can make an action fail without any
// real work.
Ran run(std::vector<std::string> args, Outcome result = Outcome::Succeeded) {
  Ran r;
  // Makes one recording action per name. The action holds r by reference, which works because the
  // tree is run and dropped inside this function; name and result are copied, since record's own
  // parameter is gone by the time the action runs.
  auto record = [&r, result](const char* name) {
    return [&r, name, result](Command& c, const std::vector<std::string>& a, Io&) {
      r.ran = name;
      r.args = a;
      // Both flags belong to the root, so they are looked up there whichever command runs, and are
      // dereferenced without a check.
      r.config = *c.root().getString("config");
      r.onlineFonts = *c.root().getBool("online-fonts");
      // Only bind has a mode. Under render the lookup comes back empty and r.mode stays "".
      if (auto m = c.getString("mode")) r.mode = *m;
      r.flags = flagVariables();
      return result;
    };
  };
  auto root = buildCommandTree({record("render"), record("bind"), "1.2.3", record("theme export")});
  std::ostringstream out, err;
  // String streams cannot be copied, so io refers to these two, and the text is read from them
  // once the run is over.
  Io io{out, err};
  r.status = runCommandTree(*root, args, io);
  r.out = out.str();
  r.err = err.str();
  return r;
}

// The tree as the program builds it, with actions that do nothing.
std::unique_ptr<Command> tree() {
  Action none = [](Command&, const std::vector<std::string>&, Io&) { return Outcome::Succeeded; };
  // The caller owns the tree and must keep it for as long as it uses a command found through
  // child().
  return buildCommandTree({none, none, "1.2.3", none});
}

TEST(Parser, FlagSyntaxReachesTheAction) {
  struct Case {
    std::vector<std::string> args;
    std::string ran;
    std::vector<std::string> positional;
    std::string config;
    // "." is the default when the flag is absent; "" appears only when the value is given as
    // empty, as in --output=.
    std::string outputDirectory;
    bool ast;
    bool onlineFonts;
  };
  // The value of a short flag may follow apart, attached or after an equals sign: -o out, -oout
  // and -o=out all give "out". A string flag takes the next word even if it starts with a dash, so
  // -o -x gives "-x", while a lone - is a positional argument. After -- everything is positional.
  // A boolean flag takes a value only after =, so in --ast render the word render is still the
  // command.
  const Case cases[] = {
      {{"render", "a.md"}, "render", {"a.md"}, "", ".", false, false},
      {{"render", "-o", "out", "a.md"}, "render", {"a.md"}, "", "out", false, false},
      {{"render", "-oout", "a.md"}, "render", {"a.md"}, "", "out", false, false},
      {{"render", "-o=out", "a.md"}, "render", {"a.md"}, "", "out", false, false},
      {{"render", "--output", "out", "a.md"}, "render", {"a.md"}, "", "out", false, false},
      {{"render", "--output=", "a.md"}, "render", {"a.md"}, "", "", false, false},
      {{"render", "a.md", "--ast"}, "render", {"a.md"}, "", ".", true, false},
      {{"render", "--ast=false", "a.md"}, "render", {"a.md"}, "", ".", false, false},
      {{"render", "--ast=T", "a.md", "b.md", "c.md"},
       "render",
       {"a.md", "b.md", "c.md"},
       "",
       ".",
       true,
       false},
      {{"-c", "s.yaml", "render", "a.md"}, "render", {"a.md"}, "s.yaml", ".", false, false},
      {{"--config=s.json", "--online-fonts", "render", "a.md"},
       "render",
       {"a.md"},
       "s.json",
       ".",
       false,
       true},
      {{"render", "a.md", "-c", "s.toml", "--online-fonts"},
       "render",
       {"a.md"},
       "s.toml",
       ".",
       false,
       true},
      {{"render", "--", "-o", "--ast"}, "render", {"-o", "--ast"}, "", ".", false, false},
      {{"render", "-", "-o", "-x"}, "render", {"-"}, "", "-x", false, false},
      {{"bind", "_index.md", "-c", "x.ini"}, "bind", {"_index.md"}, "x.ini", ".", false, false},
      {{"bind", "-o", "site", "_index.md"}, "bind", {"_index.md"}, "", "site", false, false},
      // A flag of the command may come before its name, with its value.
      {{"-o", "out", "render", "a.md"}, "render", {"a.md"}, "", "out", false, false},
      {{"--output=out", "--ast", "render", "a.md"}, "render", {"a.md"}, "", "out", true, false},
      {{"-c", "s.yaml", "-o", "site", "bind", "i.md"},
       "bind",
       {"i.md"},
       "s.yaml",
       "site",
       false,
       false},
  };
  for (const Case& c : cases) {
    // The cases share the same checks, so the trace is what names the arguments that failed.
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Ran r = run(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.ran, c.ran);
    EXPECT_EQ(r.args, c.positional);
    EXPECT_EQ(r.config, c.config);
    // Also shows that nothing carries over between runs: the case after --output= expects "."
    // again.
    EXPECT_EQ(r.flags.outputDirectory, c.outputDirectory);
    EXPECT_EQ(r.flags.ast, c.ast);
    EXPECT_EQ(r.onlineFonts, c.onlineFonts);
  }
}

TEST(Parser, BindModeInAnyLetterCase) {
  // The action gets the mode in lower case whatever was typed: Combined arrives as "combined".
  // Without the flag it is "separated".
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"bind", "i.md"}, "separated"},
      {{"bind", "-m", "combined", "i.md"}, "combined"},
      {{"bind", "--mode=Combined", "i.md"}, "combined"},
      {{"-m", "SEPARATED", "bind", "i.md"}, "separated"},
  };
  for (const auto& [args, mode] : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    // No check of the status is needed: had the run failed before the action, mode would be "" and
    // match none of the cases.
    EXPECT_EQ(run(args).mode, mode);
  }
}

TEST(Parser, ErrorsPrintTheMessageAndTheUsage) {
  struct Case {
    std::vector<std::string> args;
    // The text between "Error: " and the line break, without either.
    std::string message;
    std::string usageOf;  // "" for the root
  };
  // In a group of short flags the message quotes what is left at the bad letter: -hx passes h,
  // then reports "x" in -x, and the error wins over the help. Flags ahead of the command name are
  // judged by the command that follows, so --ast bind is an unknown flag with bind's usage,
  // although render knows it. With no command at all, as in --bogus, the root's usage is printed.
  // Too few and too many arguments are worded differently: bind says "requires at least 1" for
  // none but "accepts exactly 1" for two.
  const Case cases[] = {
      {{"render"}, "requires at least 1 arg(s), only received 0", "render"},
      {{"bind", "--ast", "i.md"}, "unknown flag: --ast", "bind"},
      {{"render", "--bogus=1", "a.md"}, "unknown flag: --bogus", "render"},
      {{"render", "-x", "a.md"}, "unknown shorthand flag: \"x\" in -x", "render"},
      {{"render", "-hx", "a.md"}, "unknown shorthand flag: \"x\" in -x", "render"},
      {{"render", "a.md", "-o"}, "flag needs an argument: \"o\" in -o", "render"},
      {{"render", "a.md", "--config"}, "flag needs an argument: --config", "render"},
      {{"render", "---x", "a.md"}, "bad flag syntax: ---x", "render"},
      {{"render", "--=x", "a.md"}, "bad flag syntax: --=x", "render"},
      {{"render", "--ast=maybe", "a.md"},
       "invalid argument \"maybe\" for \"--ast\" flag: not a boolean (true or false)",
       "render"},
      {{"--bogus"}, "unknown flag: --bogus", ""},
      {{"bind", "-m", "print", "i.md"},
       "invalid argument \"print\" for \"-m, --mode\" flag: must be separated or combined",
       "bind"},
      {{"bind", "a.md", "b.md"}, "accepts exactly 1 arg(s), received 2", "bind"},
      {{"bind"}, "requires at least 1 arg(s), only received 0", "bind"},
      {{"-o", "out", "bind"}, "requires at least 1 arg(s), only received 0", "bind"},
      {{"--ast", "bind", "i.md"}, "unknown flag: --ast", "bind"},
      {{"version", "x"}, "accepts at most 0 arg(s), received 1", "version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Ran r = run(c.args);
    EXPECT_EQ(r.status, 1);
    // A bad command line must be refused before any action starts, and standard output must stay
    // empty so that a pipe receives no error text.
    EXPECT_EQ(r.ran, "");
    EXPECT_EQ(r.out, "");
    auto root = tree();
    // This reference points into root, so root has to outlive it. A usageOf that names no command
    // of the tree would break the test itself.
    const Command& command = c.usageOf.empty() ? *root : *root->child(c.usageOf);
    EXPECT_EQ(r.err, "Error: " + c.message + "\n" + usageText(command) + "\n");
  }
}

// A failing action has logged its reason; the runner adds neither an
// "Error:" line nor the usage.
TEST(Parser, FailedActionsOnlySetTheStatus) {
  // The file need not exist, as the recording action opens nothing; only the returned Failed turns
  // the status into 1.
  Ran r = run({"render", "a.txt"}, Outcome::Failed);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.ran, "render");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
}

TEST(Parser, Version) {
  // The vector type is spelled out because auto cannot deduce a type from nested bare braces. The
  // last case has a global flag with its value ahead of --version.
  for (auto args : {std::vector<std::string>{"version"}, std::vector<std::string>{"--version"},
                    std::vector<std::string>{"-c", "x.yaml", "--version"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    Ran r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "quirel 1.2.3\n");
    EXPECT_EQ(r.err, "");
  }
}

TEST(Parser, UnknownCommandsAndSuggestions) {
  struct Case {
    std::string word;
    // Everything between the error and the closing hint, line breaks included; "" where no command
    // is close enough.
    std::string suggestions;
  };
  // "rendr" lacks one letter, "REN" is the start of a name in the wrong case, "bin" is the start
  // of bind, and "publish" resembles nothing.
  const Case cases[] = {
      {"rendr", "\n\nDid you mean this?\n\trender\n"},
      {"REN", "\n\nDid you mean this?\n\trender\n"},
      {"bin", "\n\nDid you mean this?\n\tbind\n"},
      {"publish", ""},
  };
  for (const Case& c : cases) {
    Ran r = run({c.word, "a.md"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // An unknown command gets a pointer to --help in place of the usage. The suggestion ends in a
    // line break and the hint starts with one, which leaves a blank line between them; without a
    // suggestion the hint follows the error directly.
    EXPECT_EQ(r.err, "Error: unknown command \"" + c.word + "\" for \"quirel\"" + c.suggestions +
                         "\nRun 'quirel --help' for usage.\n");
  }
}

TEST(Help, ShownOnStandardOutputWithStatusZero) {
  // The table below holds plain pointers into this tree, so it must live until the loop ends.
  auto root = tree();
  // No command, with or without global flags, means the root's help. Asking for help also lifts
  // the argument count: render -h --ast names no file, yet succeeds. A command that only groups
  // others, such as completion, shows its own help.
  const std::pair<std::vector<std::string>, const Command*> cases[] = {
      {{}, root.get()},
      {{"-h"}, root.get()},
      {{"-c", "x.yaml"}, root.get()},
      {{"help"}, root.get()},
      {{"render", "--help"}, root->child("render")},
      {{"render", "-h", "--ast"}, root->child("render")},
      {{"help", "render"}, root->child("render")},
      {{"bind", "-h"}, root->child("bind")},
      {{"completion"}, root->child("completion")},
      {{"help", "completion", "fish"}, root->child("completion")->child("fish")},
  };
  for (const auto& [args, command] : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    Ran r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.ran, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, helpText(*command));
  }
}

TEST(Help, Texts) {
  auto root = tree();
  // The whole text is compared, so a new command or flag, or a changed description, must be
  // entered here too. Commands and flags are sorted by long name. Descriptions start three columns
  // after the longest entry: "--config string" has 15 characters and "--online-fonts" 14, hence
  // three and four spaces.
  EXPECT_EQ(helpText(*root),
            "Formats markdown files into presentable or readable documents.\n"
            "\n"
            "Usage:\n"
            "  quirel [command]\n"
            "\n"
            "Available Commands:\n"
            "  bind        Binds multiple markdown files\n"
            "  completion  Generate the autocompletion script for the specified shell\n"
            "  help        Help about any command\n"
            "  render      Renders each markdown file to a page\n"
            "  theme       Start a theme from the built-in one\n"
            "  version     Print the version of quirel\n"
            "\n"
            "Flags:\n"
            "  -c, --config string   Location of configuration file to use\n"
            "  -h, --help            help for quirel\n"
            "      --online-fonts    Load fonts from CDN instead of embedding them in the output\n"
            "  -q, --quiet           log errors only\n"
            "      --strict          fail (exit status 1) when a page is written with warnings\n"
            "  -v, --verbose         log everything, debug lines included\n"
            "      --version         version for quirel\n"
            "\n"
            "Use \"quirel [command] --help\" for more information about a command.\n");
  // The root's flags as its subcommands repeat them. --help is missing because each command lists
  // its own, and --version because it belongs to the root alone.
  const std::string globalFlags =
      "Global Flags:\n"
      "  -c, --config string   Location of configuration file to use\n"
      "      --online-fonts    Load fonts from CDN instead of embedding them in the output\n"
      "  -q, --quiet           log errors only\n"
      "      --strict          fail (exit status 1) when a page is written with warnings\n"
      "  -v, --verbose         log everything, debug lines included\n";
  // Only the opening, the usage with its first example and the flag list are pinned, so the rest
  // of the description can change freely.
  const std::string render = helpText(*root->child("render"));
  EXPECT_TRUE(render.starts_with("Renders each markdown file to one self-contained HTML page"));
  EXPECT_NE(render.find("\n\nUsage:\n"
                        "  quirel render [flags] FILE.md...\n"
                        "\n"
                        "Examples:\n"
                        "  quirel render notes/talk.md           # writes ./talk.html\n"),
            std::string::npos)
      << render;
  // Defaults are shown in quotes where a string flag has one; --config, whose default is empty,
  // shows none.
  EXPECT_TRUE(render.ends_with(
      "Flags:\n"
      "      --ast                show the abstract syntax tree on parsing\n"
      "      --epub               write an EPUB e-book instead of pages\n"
      "  -h, --help               help for render\n"
      "      --host string        address for --serve; any but 127.0.0.1 makes the pages "
      "reachable from the network (default \"127.0.0.1\")\n"
      "      --no-notes           leave the speaker notes out of the page\n"
      "      --open               open the --serve address in the browser\n"
      "  -o, --output directory   write the pages into this directory (default \".\")\n"
      "      --pdf                write PDF files, printed by Chromium or Chrome, instead "
      "of pages\n"
      "      --port string        port for --serve; 0 takes any free port (default "
      "\"8080\")\n"
      "      --serve              serve the pages at http://127.0.0.1:PORT/ and reload open "
      "tabs on every change\n"
      "      --watch              render again whenever the document, its images, the "
      "settings or an override change\n"
      "      --with-notes         print the speaker notes too, on paper and in PDF files\n"
      "\n" +
      globalFlags))
      << render;
  const std::string bind = helpText(*root->child("bind"));
  EXPECT_TRUE(bind.starts_with("Bind makes one collection of the markdown files an index lists: "))
      << bind;
  // The sample index in the description must keep its tabs and line breaks.
  EXPECT_NE(bind.find("\tdate: 01.01.1970\n"), std::string::npos);
  EXPECT_NE(bind.find("\t- [The Delta](04_delta.md)\n\nUsage:\n  quirel bind [flags] INDEX.md\n"
                      "\nExamples:\n  quirel bind book/_index.md "),
            std::string::npos)
      << bind;
  // Differs from render's list by --jobs and --mode, and by having no --ast.
  EXPECT_TRUE(bind.ends_with(
      "Flags:\n"
      "      --epub               write an EPUB e-book instead of pages\n"
      "  -h, --help               help for bind\n"
      "      --host string        address for --serve; any but 127.0.0.1 makes the pages "
      "reachable from the network (default \"127.0.0.1\")\n"
      "  -j, --jobs string        render the sections on N threads at once (0: one per "
      "core) (default \"0\")\n"
      "  -m, --mode string        output mode: separated (one page per section) or "
      "combined (a single page) (default \"separated\")\n"
      "      --no-notes           leave the speaker notes out of the page\n"
      "      --open               open the --serve address in the browser\n"
      "  -o, --output directory   write the pages into this directory (default \".\")\n"
      "      --pdf                write PDF files, printed by Chromium or Chrome, instead "
      "of pages\n"
      "      --port string        port for --serve; 0 takes any free port (default "
      "\"8080\")\n"
      "      --serve              serve the pages at http://127.0.0.1:PORT/ and reload open "
      "tabs on every change\n"
      "      --watch              render again whenever the document, its images, the "
      "settings or an override change\n"
      "      --with-notes         print the speaker notes too, on paper and in PDF files\n"
      "\n" +
      globalFlags))
      << bind;
}

// The manual's examples keep the help's layout: one command to a line.
TEST(Manual, ExamplesOnePerLine) {
  const std::string page = manualPage(*tree(), "1.2.3");
  // In roff, .nf stops lines from being joined and .fi starts it again, so the text between the
  // two is printed line by line.
  const size_t start = page.find(".SH EXAMPLES\n.nf\n");
  ASSERT_NE(start, std::string::npos);
  // Searching from start skips any .fi that closes an earlier block.
  const size_t end = page.find(".fi\n", start);
  std::istringstream lines(page.substr(start, end - start));
  std::string line;
  // These two reads drop the .SH and .nf lines, leaving only examples for the loop.
  std::getline(lines, line);
  std::getline(lines, line);
  size_t examples = 0;
  while (std::getline(lines, line)) {
    EXPECT_TRUE(line.starts_with("  quirel ")) << line;
    // Starting at 2 steps past the match at the beginning of the line, so any hit is a second
    // command.
    EXPECT_EQ(line.find("  quirel ", 2), std::string::npos) << "two examples on one line";
    ++examples;
  }
  // Without a minimum, an empty section would pass, since the loop would check nothing.
  EXPECT_GE(examples, 10u);
}

// An unknown topic is an unknown command, at whatever depth it is named.
TEST(Help, UnknownTopic) {
  struct Case {
    std::vector<std::string> args;
    // The error names the deepest command that was found: help theme remove gets as far as theme,
    // so both the message and the hint say "quirel theme". A near miss such as rendr gets the same
    // suggestion as when typed as a command.
    std::string err;
  } cases[] = {
      {{"help", "nosuch"},
       "Error: unknown command \"nosuch\" for \"quirel\"\nRun 'quirel --help' for usage.\n"},
      {{"help", "rendr"},
       "Error: unknown command \"rendr\" for \"quirel\"\n\nDid you mean this?\n\trender\n\n"
       "Run 'quirel --help' for usage.\n"},
      {{"help", "theme", "remove"},
       "Error: unknown command \"remove\" for \"quirel theme\"\n"
       "Run 'quirel theme --help' for usage.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Ran r = run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace
}  // namespace quirel::cli
