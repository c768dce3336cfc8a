#include "code_html.h"

#include "common/html_text.h"

namespace quirel::highlight {
namespace {

constexpr std::size_t mergeLimit = 8192;

constexpr std::string_view lineOpen = R"(<span style="display:flex;"><span>)";
constexpr std::string_view lineClose = "</span></span>";

void appendPiece(std::string& out, std::string_view piece, std::string_view style) {
  if (style.empty()) {
    appendEscapedCode(out, piece);
    return;
  }
  out += R"(<span style=")";
  out += style;
  out += R"(">)";
  appendEscapedCode(out, piece);
  out += "</span>";
}

}  // namespace

std::vector<MergedRun> mergeRuns(std::span<const StyledText> runs) {
  std::vector<MergedRun> merged;
  for (const StyledText& run : runs) {
    if (run.text.empty()) continue;
    if (!merged.empty() && merged.back().style == run.style &&
        merged.back().text.size() < mergeLimit) {
      merged.back().text += run.text;
    } else {
      merged.push_back({std::string(run.text), run.style});
    }
  }
  return merged;
}

std::string renderCodeBlock(std::string_view preStyle, std::span<const StyledText> runs) {
  std::string html = "<pre";
  if (!preStyle.empty()) {
    html += R"( style=")";
    html += preStyle;
    html += '"';
  }
  html += "><code>";
  // A run that crosses line breaks is cut at each of them; the break stays
  // with the piece before it, and a line is opened only for text, so code
  // ending in a line break gets no empty last line.
  bool lineIsOpen = false;
  for (const MergedRun& run : mergeRuns(runs)) {
    std::string_view rest = run.text;
    while (!rest.empty()) {
      const std::size_t newline = rest.find('\n');
      const std::size_t length = newline == std::string_view::npos ? rest.size() : newline + 1;
      if (!lineIsOpen) html += lineOpen;
      lineIsOpen = true;
      appendPiece(html, rest.substr(0, length), run.style);
      if (newline != std::string_view::npos) {
        html += lineClose;
        lineIsOpen = false;
      }
      rest.remove_prefix(length);
    }
  }
  if (lineIsOpen) html += lineClose;
  html += "</code></pre>";
  return html;
}

}  // namespace quirel::highlight
