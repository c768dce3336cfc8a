/*
 * Runs code through highlightCode and checks the HTML, either as an exact string or by turning it
 * back into text and counting its lines. The ModuleLoading tests give openModule candidate paths
 * that must fail and check the error message. The ProgramBinary tests start the built program's
 * tools in a shell and search their output for libraries that must not appear there.
 */
#include "highlight/highlight.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "highlight/module_loader.h"
#include "scratch_dir.h"

namespace quirel::highlight {
namespace {

// The opening tags expected around a block, whether or not its language is known.
constexpr std::string_view githubPre =
    R"(<pre style="color:#24292e;background-color:#fff;-webkit-text-size-adjust:none;"><code>)";

// The code a block shows: markup removed, character references resolved.
std::string textOf(std::string_view html) {
  std::string text;
  for (std::size_t at = 0; at < html.size();) {
    // A ">" in the code is written as a character reference, so the first one found after "<" ends
    // the tag.
    if (html[at] == '<') {
      at = html.find('>', at) + 1;
      continue;
    }
    if (html[at] == '&') {
      const std::size_t end = html.find(';', at);
      const std::string_view entity = html.substr(at, end + 1 - at);
      // A reference outside these five becomes "?", which makes the comparison with the original
      // code fail instead of hiding it.
      text += entity == "&amp;"   ? '&'
              : entity == "&lt;"  ? '<'
              : entity == "&gt;"  ? '>'
              : entity == "&#34;" ? '"'
              : entity == "&#39;" ? '\''
                                  : '?';
      at = end + 1;
      continue;
    }
    text += html[at++];
  }
  return text;
}

// Counts the style of the line wrapper, which occurs once per line. This holds as long as the
// highlighted code does not contain that text itself.
std::size_t lineCount(std::string_view html) {
  std::size_t count = 0;
  for (auto at = html.find("display:flex;"); at != std::string_view::npos;
       at = html.find("display:flex;", at + 1)) {
    ++count;
  }
  return count;
}

TEST(HighlightCode, ColoursTokensWithInlineStyles) {
  const Result<std::string> html = highlightCode("return 1", "py");
  ASSERT_TRUE(html.has_value()) << html.error().message;
  EXPECT_EQ(*html, std::string(githubPre) + R"(<span style="display:flex;"><span>)"
                                            R"(<span style="color:#d73a49">return</span> )"
                                            R"(<span style="color:#005cc5">1</span>)"
                                            "</span></span></code></pre>");
}

TEST(HighlightCode, UnknownLanguageGivesBareEscapedText) {
  // The language is more than a name, so no definition is found. The block keeps its outer style,
  // and the text is escaped and split into lines without coloured spans.
  const Result<std::string> html = highlightCode("a<b & 'c'\n\"d\"", "python title=\"x\"");
  ASSERT_TRUE(html.has_value()) << html.error().message;
  EXPECT_EQ(*html, std::string(githubPre) +
                       R"(<span style="display:flex;"><span>a&lt;b &amp; &#39;c&#39;)"
                       "\n</span></span>"
                       R"(<span style="display:flex;"><span>&#34;d&#34;</span></span>)"
                       "</code></pre>");
}

TEST(HighlightCode, CarriesStateAcrossLines) {
  // The second line is still inside the comment opened on the first.
  const Result<std::string> html = highlightCode("/* a\nb */ int x;", "c");
  ASSERT_TRUE(html.has_value()) << html.error().message;
  // The comment colour has to open right at the start of the second line's wrapper, because spans
  // do not reach across lines.
  EXPECT_NE(html->find(R"(<span style="display:flex;"><span><span style="color:#6a737d">b */)"),
            std::string::npos)
      << *html;
}

TEST(HighlightCode, KeepsEveryByteAndLineOfTheCode) {
  const struct {
    const char* language;
    std::string code;
    std::size_t lines;
  } cases[] = {
      {"js", "const s = \"<a href='x'>&amp;</a>\";\n// done\n", 2},
      {"cjs", "module.exports = () => `a\n${b}`;", 2},
      {"py", "s = 'é中😀'  # ünïcode\nx = 1", 2},
      {"bash", "echo \"$HOME\" | grep -v '^#' > out\r\nexit 0", 2},
      {"c", "int a = 1;\n\n\nreturn a;", 4},
      {"json", "{\"a\": [1, 2.5, true, null]}", 1},
      {"diff", "-old\n+new\n", 2},
      // Bytes that are not UTF-8 reach the page as they were.
      {"py", "s = \"\xff\xfe\"\nt = \"\xe4\xb8\"", 2},
      {"rs", "", 0},
  };
  for (const auto& c : cases) {
    const Result<std::string> html = highlightCode(c.code, c.language);
    ASSERT_TRUE(html.has_value()) << html.error().message;
    // Compares byte for byte, so a lost carriage return, a replaced invalid byte or a doubly
    // escaped "&amp;" in the source would show up here.
    EXPECT_EQ(textOf(*html), c.code) << c.language << ": " << *html;
    EXPECT_EQ(lineCount(*html), c.lines) << c.language << ": " << *html;
  }
}

TEST(HighlightCode, LineMarkupDoesNotDependOnWhatWasHighlightedBefore) {
  // A bracket left open before a word long enough that the shell patterns'
  // search gives up; the same line again after those patterns have been
  // searched often enough to be compiled to machine code.
  const std::string line = "ls [wwwwwwwwww [x] && echo $HOME\n";
  const Result<std::string> first = highlightCode(line, "bash");
  // These 300 copies are there to use the patterns heavily between the two single-line calls;
  // their own markup is not compared.
  std::string many;
  for (int i = 0; i < 300; ++i) many += line;
  ASSERT_TRUE(highlightCode(many, "bash").has_value());
  const Result<std::string> again = highlightCode(line, "bash");
  ASSERT_TRUE(first.has_value() && again.has_value());
  EXPECT_EQ(*first, *again);
}

TEST(HighlightCode, MarksUpEveryStyleDeclaration) {
  // Markdown shows bold, italic and underlined links side by side.
  const Result<std::string> html = highlightCode("**b** _i_ [l](u)", "md");
  ASSERT_TRUE(html.has_value()) << html.error().message;
  for (const char* declaration :
       {"font-weight:bold", "font-style:italic", "text-decoration:underline", "color:#6f42c1;"}) {
    EXPECT_NE(html->find(declaration), std::string::npos) << declaration << " in " << *html;
  }
}

// The folder is made when a test first asks for a file, and removing one that was never made is no
// error. The process id in its name keeps test processes running at the same time apart.
class ModuleLoading : public testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string file(const std::string& name, std::string_view content) {
    std::filesystem::create_directories(folder_);
    const std::string path = (folder_ / name).string();
    // The stream is a temporary, so the content is flushed and the file closed before the path is
    // returned to be opened.
    std::ofstream(path) << content;
    return path;
  }

  std::filesystem::path folder_ = std::filesystem::temp_directory_path() /
                                  ("quirel-highlight-test-" + std::to_string(getpid()));
};

// The message lists the candidates in the order they were given, separated by commas.
TEST_F(ModuleLoading, MissingModuleNamesWhereItLooked) {
  const std::vector<std::string> candidates = {"/nonexistent/a/quirel-highlight.so",
                                               "/nonexistent/b/quirel-highlight.so"};
  const Result<HighlighterModule> module = openModule(candidates);
  ASSERT_FALSE(module.has_value());
  EXPECT_EQ(module.error().message,
            "highlighter module not found (looked for /nonexistent/a/quirel-highlight.so, "
            "/nonexistent/b/quirel-highlight.so)");
}

TEST_F(ModuleLoading, BrokenModuleIsReportedNotSkipped) {
  // The second candidate is the working module when there is one. If openModule passed over the
  // broken file, it would load that one and the test would fail.
  const std::vector<std::string> candidates = {file("quirel-highlight.so", "not a library"),
                                               sharedModule() ? sharedModule()->path : ""};
  const Result<HighlighterModule> module = openModule(candidates);
  ASSERT_FALSE(module.has_value());
  EXPECT_TRUE(module.error().message.starts_with("open highlighter module: "))
      << module.error().message;
}

// The C library opens without trouble, so the failure has to come from looking up the entry
// points. Systems that keep it elsewhere skip the test.
TEST_F(ModuleLoading, LibraryWithoutEntryPointsIsRefused) {
  // Any shared library that is not the module will do.
  const std::string libc = "/lib/x86_64-linux-gnu/libc.so.6";
  if (!std::filesystem::exists(libc)) GTEST_SKIP() << "no " << libc;
  const std::vector<std::string> candidates = {libc};
  const Result<HighlighterModule> module = openModule(candidates);
  ASSERT_FALSE(module.has_value());
  EXPECT_EQ(module.error().message, "highlighter module " + libc + " lacks its entry points");
}

TEST(ProgramBinary, DoesNotLinkQt) {
  // Loading Qt costs every run tens of milliseconds.
  ASSERT_TRUE(std::filesystem::exists(QUIREL_BINARY));
  // ldd lists indirect dependencies as well, so a library pulled in through another one is also
  // seen.
  FILE* pipe = popen((std::string("ldd ") + QUIREL_BINARY).c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string libraries;
  char buffer[4096];
  while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) libraries.append(buffer, n);
  // Without this check, a failed ldd with little or no output would pass the searches below.
  ASSERT_EQ(pclose(pipe), 0) << libraries;
  EXPECT_EQ(libraries.find("libQt"), std::string::npos) << libraries;
  EXPECT_EQ(libraries.find("SyntaxHighlighting"), std::string::npos) << libraries;
}

TEST(ProgramBinary, HighlightsWithoutLoadingQt) {
  // What the dynamic loader actually opens while a page with code is made,
  // the highlighter module included, were anything to open it.
  const std::filesystem::path folder = test_support::makeScratchDir("no-qt");
  std::ofstream(folder / "code.md") << "# Code\n\n```cpp\nint main() { return 0; }\n```\n\n"
                                       "```python\nprint('x')\n```\n";
  // LD_DEBUG=files makes the dynamic loader report the files it handles on standard error, and
  // 2>&1 brings that into the pipe. The variable stands after "&&", so it applies to the program
  // and not to the shell's cd.
  const std::string command = "cd " + folder.string() + " && LD_DEBUG=files " + QUIREL_BINARY +
                              " render -o out code.md 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string log;
  char buffer[4096];
  while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) log.append(buffer, n);
  // The pipe is read to its end first; a program blocked on a full pipe would never exit, and this
  // call would wait for it forever.
  const int status = pclose(pipe);
  std::string page;
  // If no page was written, the text stays empty and the check for the colour fails.
  if (std::filesystem::exists(folder / "out" / "code.html")) {
    std::ifstream file(folder / "out" / "code.html");
    page.assign(std::istreambuf_iterator<char>(file), {});
  }
  const bool highlighted = page.find("color:#d73a49") != std::string::npos;
  // Removed before the assertions, since a failing ASSERT leaves the test at once and would leave
  // the folder behind.
  std::filesystem::remove_all(folder);
  ASSERT_EQ(status, 0) << log;
  // Shows that the code really was coloured; otherwise the missing libraries would prove nothing.
  ASSERT_TRUE(highlighted);
  for (const char* library : {"libQt", "libicu", "libX11", "libGL", "libxcb", "SyntaxHighlighting",
                              "quirel-highlight.so"}) {
    // The loader's report names files by path, so part of a library's name is enough to find it.
    EXPECT_EQ(log.find(library), std::string::npos) << library << " was loaded";
  }
}

}  // namespace
}  // namespace quirel::highlight
