/*
 * Turns one code block into HTML line by line. Each line is decoded to UTF-16 and matched with the
 * context state the previous line left, so constructs spanning lines carry on. The resulting
 * ranges are then mapped back to byte positions in the original UTF-8, and the text between them
 * is filled in as unstyled runs. When no definition is found or loaded, the whole block becomes a
 * single unstyled run.
 */
#include "highlight/engine.h"

#include <algorithm>
#include <vector>

#include "highlight/code_html.h"
#include "highlight/compact_style.h"
#include "highlight/definition_lookup.h"
#include "highlight/line_highlighter.h"
#include "highlight/syntax_data.h"
#include "highlight/utf16_text.h"

namespace quirel::highlight {
namespace {

void addRun(std::vector<StyledText>& runs, std::string_view code, std::size_t begin,
            std::size_t end, std::string_view style) {
  if (end > begin) runs.push_back({code.substr(begin, end - begin), style});
}

// The ranges of one line as runs covering it completely: what no range
// covers is normal text.
void addLineRuns(std::vector<StyledText>& runs, std::string_view code, std::size_t lineStart,
                 const Utf16Text& line, const std::vector<FormatRange>& ranges) {
  const int units = static_cast<int>(line.units.size());
  // Also called with `units` itself, so byteOffset needs an entry one past the last unit.
  const auto byteAt = [&](int unit) { return lineStart + line.byteOffset[unit]; };
  int covered = 0;
  for (const FormatRange& range : ranges) {
    // Clamping to `covered` keeps text from appearing twice: with 4 units covered, a range at 2 of
    // length 5 yields only units 4 to 7.
    const int begin = std::clamp(range.offset, covered, units);
    const int end = std::clamp(range.offset + range.length, begin, units);
    addRun(runs, code, byteAt(covered), byteAt(begin), "");
    addRun(runs, code, byteAt(begin), byteAt(end), range.format->style);
    covered = end;
  }
  addRun(runs, code, byteAt(covered), byteAt(units), "");
}

const std::string& preStyle() {
  static const std::string style =
      compactStyle(std::string(syntaxBlockStyle()) + ";" + " -webkit-text-size-adjust: none;");
  return style;
}

}  // namespace

std::string highlightWithEngine(std::string_view code, std::string_view language) {
  const std::optional<std::size_t> index = findDefinition(language);
  Definition* definition = index ? loadDefinition(*index) : nullptr;
  std::vector<StyledText> runs;
  if (definition == nullptr) {
    // Unstyled text is written bare, so one run renders the same as many.
    runs.push_back({code, ""});
    return renderCodeBlock(preStyle(), runs);
  }
  HighlightState state;
  std::vector<FormatRange> ranges;
  // Code ending in a newline gets one more, empty line, and empty code is one empty line.
  for (std::size_t start = 0;;) {
    const std::size_t newline = code.find('\n', start);
    const std::size_t end = newline == std::string_view::npos ? code.size() : newline;
    std::size_t contentEnd = end;
    if (newline != std::string_view::npos && contentEnd > start && code[contentEnd - 1] == '\r') {
      --contentEnd;
    }
    const Utf16Text line = decodeUtf8(code.substr(start, contentEnd - start));
    ranges.clear();
    highlightLine(*definition, line.units, state, ranges);
    addLineRuns(runs, code, start, line, ranges);
    if (newline == std::string_view::npos) break;
    // The line break is unstyled and includes a stripped '\r': for "a\r\n" this run is bytes 1 to
    // 3.
    addRun(runs, code, contentEnd, newline + 1, "");
    start = newline + 1;
  }
  return renderCodeBlock(preStyle(), runs);
}

}  // namespace quirel::highlight
