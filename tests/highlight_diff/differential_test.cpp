// The built-in engine against the library it replaces: the same markup, byte
// for byte, for real code blocks and for code made for every definition.
#include <gtest/gtest.h>

#include <map>

#include "code_sources.h"
#include "highlight/engine.h"
#include "highlight/module_reference.h"

namespace quirel::highlight {
namespace {

constexpr std::string_view lineOpen = R"(<span style="display:flex;">)";

std::vector<std::string_view> lineElements(std::string_view html) {
  std::vector<std::string_view> lines;
  std::size_t at = html.find(lineOpen);
  while (at != std::string_view::npos) {
    const std::size_t next = html.find(lineOpen, at + 1);
    lines.push_back(html.substr(at, next == std::string_view::npos ? html.size() - at : next - at));
    at = next;
  }
  return lines;
}

std::string shortened(std::string_view text) {
  constexpr std::size_t limit = 400;
  return text.size() <= limit ? std::string(text) : std::string(text.substr(0, limit)) + "…";
}

// Every sample whose markup differs is a failure naming the language and the
// first line that differs; a summary counts them by language.
void expectSameMarkup(const std::vector<CodeSample>& samples) {
  ASSERT_TRUE(moduleStatus()) << moduleStatus().error().message;
  std::map<std::string, int> differing;
  for (const CodeSample& sample : samples) {
    const Result<std::string> expected = highlightWithModule(sample.code, sample.language);
    ASSERT_TRUE(expected) << expected.error().message;
    const std::string actual = highlightWithEngine(sample.code, sample.language);
    if (actual == *expected) continue;
    ++differing[sample.language];
    const auto want = lineElements(*expected);
    const auto got = lineElements(actual);
    std::size_t line = 0;
    while (line < want.size() && line < got.size() && want[line] == got[line]) ++line;
    ADD_FAILURE() << "language \"" << sample.language << "\", line " << line + 1 << " of "
                  << sample.origin
                  << "\n  library: " << shortened(line < want.size() ? want[line] : "(no line)")
                  << "\n  engine:  " << shortened(line < got.size() ? got[line] : "(no line)");
  }
  for (const auto& [language, count] : differing) {
    ADD_FAILURE() << count << " sample(s) differ in language \"" << language << "\"";
  }
  std::cout << samples.size() << " samples compared\n";
}

TEST(HighlightDifferential, CodeBlocksOfTheProject) {
  expectSameMarkup(codeBlocksUnder({QUIREL_SOURCE_DIR "/tests", QUIREL_SOURCE_DIR "/examples"}));
}

TEST(HighlightDifferential, CodeBlocksOfInstalledDocumentation) {
  expectSameMarkup(codeBlocksUnder({"/usr/share/doc"}));
}

// Shell brackets left open before a long word: some of the shell
// definition's patterns then backtrack without end, and a search that gives
// up finds nothing, as the library's does at its own limit. Short words fail
// the ordinary way in both.
TEST(HighlightDifferential, LinesWherePatternsBacktrackWithoutEnd) {
  const std::string longWord(50, 'w');
  const std::string nulWord = "co" + std::string(40, '\0') + "path";
  std::vector<CodeSample> samples;
  for (const std::string& word : {longWord, nulWord, std::string("short")}) {
    const std::string line = "ls [" + word + " [x] && echo $HOME\n";
    samples.push_back({"bracket left open", "bash", line + line});
    samples.push_back({"bracket left open in a string", "bash", "echo \"a\n" + line + line});
    samples.push_back(
        {"bracket left open in a here-document", "bash", "cat <<EOF\n" + line + "EOF\n" + line});
  }
  expectSameMarkup(samples);
}

TEST(HighlightDifferential, SamplesForEveryDefinition) {
  expectSameMarkup(definitionSamples());
}

}  // namespace
}  // namespace quirel::highlight
