/*
 * Cuts a code block into byte runs that each carry a style index. For each line, tokenizeCode has
 * decodeLine produce UTF-16, RangeCollector record the formats the library reports, and
 * addLineTokens map those ranges back to bytes. StyleTable gathers style texts as new formats turn
 * up, so its list moves into the result only after the last line. Lines must be processed in
 * order, because the highlighter state left by one is the input of the next.
 */
#include "tokenizer.h"

#include <KSyntaxHighlighting/AbstractHighlighter>
#include <KSyntaxHighlighting/Definition>
#include <KSyntaxHighlighting/Format>
#include <KSyntaxHighlighting/State>
#include <KSyntaxHighlighting/Theme>
#include <algorithm>
#include <unordered_map>

#include "lookup.h"
#include "repository.h"
#include "styles.h"
#include "utf16_line.h"

namespace quirel::highlight::module {
namespace {

using KSyntaxHighlighting::Format;

// Offset and length count UTF-16 units within one line, not bytes.
struct FormattedRange {
  int offset;
  int length;
  Format format;
};

// Collects the formats the highlighter applies to one line.
class RangeCollector : public KSyntaxHighlighting::AbstractHighlighter {
 public:
  KSyntaxHighlighting::State highlight(QStringView line, const KSyntaxHighlighting::State& state) {
    // highlightLine reports through applyFormat before it returns, so the ranges of the previous
    // line must be gone by then.
    ranges.clear();
    return highlightLine(line, state);
  }

  std::vector<FormattedRange> ranges;

 protected:
  void applyFormat(int offset, int length, const Format& format) override {
    ranges.push_back({offset, length, format});
  }
};

// Hands out one index per distinct style text, so that the program can tell
// equal styles apart by index alone.
class StyleTable {
 public:
  explicit StyleTable(const KSyntaxHighlighting::Theme& theme) : theme_(theme) {
    // Index 0 is taken by the empty text up front, so a format that looks like normal text also
    // maps to 0.
    styles.push_back("");
    indexByText_.emplace("", 0);
  }

  // The lookup by id saves building the text again; the lookup by text merges formats that look
  // alike. If ids 7 and 9 both give "font-weight: bold", the first adds index 1 and the second is
  // stored under 1 too.
  uint32_t indexOf(const Format& format) {
    if (!format.isValid()) return 0;
    if (auto known = indexById_.find(format.id()); known != indexById_.end()) return known->second;
    std::string text = formatStyle(format, theme_);
    auto [entry, added] = indexByText_.emplace(text, static_cast<uint32_t>(styles.size()));
    if (added) styles.push_back(std::move(text));
    indexById_.emplace(format.id(), entry->second);
    return entry->second;
  }

  std::vector<std::string> styles;

 private:
  const KSyntaxHighlighting::Theme& theme_;
  std::unordered_map<quint16, uint32_t> indexById_;
  std::unordered_map<std::string, uint32_t> indexByText_;
};

void addToken(std::vector<quirel_highlight_token>& tokens, std::size_t offset, std::size_t length,
              uint32_t style) {
  if (length > 0) tokens.push_back({offset, length, style});
}

// Turns the ranges of one line into tokens that cover the line completely:
// stretches the highlighter left alone become normal text.
void addLineTokens(std::vector<quirel_highlight_token>& tokens, std::size_t lineStart,
                   const Utf16Line& line, const std::vector<FormattedRange>& ranges,
                   StyleTable& styles) {
  const int units = static_cast<int>(line.text.size());
  const auto byteAt = [&](int unit) { return lineStart + line.byteOffset[unit]; };
  int covered = 0;
  for (const FormattedRange& range : ranges) {
    // Starting no earlier than covered keeps tokens from overlapping. In a line of 10 units with
    // one range at offset 2 of length 3, the tokens span 0 to 2, 2 to 5 and, after the loop, 5 to
    // 10.
    const int begin = std::clamp(range.offset, covered, units);
    const int end = std::clamp(range.offset + range.length, begin, units);
    addToken(tokens, byteAt(covered), byteAt(begin) - byteAt(covered), 0);
    addToken(tokens, byteAt(begin), byteAt(end) - byteAt(begin), styles.indexOf(range.format));
    covered = end;
  }
  addToken(tokens, byteAt(covered), byteAt(units) - byteAt(covered), 0);
}

}  // namespace

TokenizedCode tokenizeCode(std::string_view code, std::string_view language) {
  const auto& registry = repository();
  const KSyntaxHighlighting::Theme theme = codeTheme();
  const KSyntaxHighlighting::Definition definition = findDefinition(registry, language);

  RangeCollector collector;
  collector.setTheme(theme);
  if (definition.isValid()) collector.setDefinition(definition);
  StyleTable styles(theme);

  TokenizedCode result;
  result.definition = definition.isValid() ? definition.name().toStdString() : "";
  result.blockStyle = blockStyle(theme);

  KSyntaxHighlighting::State state;
  for (std::size_t start = 0;;) {
    const std::size_t newline = code.find('\n', start);
    const std::size_t end = newline == std::string_view::npos ? code.size() : newline;
    std::size_t contentEnd = end;
    // A carriage return leaves the line only right before a newline and then joins the break's
    // token: "a\r\nb" gives tokens of 1, 2 and 1 bytes.
    if (newline != std::string_view::npos && contentEnd > start && code[contentEnd - 1] == '\r') {
      --contentEnd;
    }
    const Utf16Line line = decodeLine(code.substr(start, contentEnd - start));
    if (definition.isValid()) {
      state = collector.highlight(line.text, state);
    } else {
      collector.ranges.clear();
    }
    addLineTokens(result.tokens, start, line, collector.ranges, styles);
    // Tested only after the line's tokens are added, so a last line without a newline is kept.
    // Empty code passes through once and yields no tokens.
    if (newline == std::string_view::npos) break;
    addToken(result.tokens, contentEnd, newline + 1 - contentEnd, 0);
    start = newline + 1;
  }
  result.styles = std::move(styles.styles);
  return result;
}

}  // namespace quirel::highlight::module
