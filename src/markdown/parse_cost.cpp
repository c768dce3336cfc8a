/*
 * Scans a text line by line ahead of the real parse and refuses it when one paragraph would cost
 * the parser too much. A paragraph's counts build up over its lines; a blank line, a fence or the
 * end of the text has them judged. Reading a document converts the text to UTF-8 first where
 * needed, so the check sees the same bytes the caller gets.
 */
#include "markdown/parse_cost.h"

#include <cstdint>

#include "common/file.h"
#include "common/utf8.h"
#include "log/log.h"

namespace quirel::markdown {
namespace {

// About half a second of parsing on this kind of machine.
constexpr std::uint64_t kCostLimit = 200'000'000;

bool isBlank(std::string_view line) {
  return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

std::size_t indentation(std::string_view line) {
  std::size_t width = 0;
  for (char c : line) {
    if (c == ' ') {
      ++width;
    } else if (c == '\t') {
      // A tab runs on to the next multiple of four: from width 2 it goes to 4, from 4 to 8.
      width += 4 - width % 4;
    } else {
      break;
    }
  }
  return width;
}

// The fence a line opens or closes ("```" or "~~~"), if any.
std::string_view fenceOf(std::string_view line) {
  if (indentation(line) > 3) return {};
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  line.remove_prefix(start);
  if (line.starts_with("```")) return "```";
  if (line.starts_with("~~~")) return "~~~";
  return {};
}

struct Paragraph {
  std::size_t firstLine = 0;  // 0 until the paragraph's first line
  std::uint64_t emphasis = 0;
  std::uint64_t linkEnds = 0;
};

Status judge(const Paragraph& p) {
  // The limit itself still passes: 20000 markers with 10000 link ends make exactly 200000000.
  if (p.emphasis * p.linkEnds <= kCostLimit) return {};
  return fail("the paragraph at line " + std::to_string(p.firstLine) + " holds " +
              std::to_string(p.emphasis) + " emphasis markers and " + std::to_string(p.linkEnds) +
              " link ends, too many for the parser to finish in reasonable time; split it "
              "into smaller paragraphs");
}

}  // namespace

Status checkParseCost(std::string_view text) {
  Paragraph paragraph;
  std::string_view openFence;
  std::size_t lineNumber = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    // The last line may lack a newline; `at` then becomes size + 1, which ends the loop.
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++lineNumber;

    const std::string_view fence = fenceOf(line);
    if (!openFence.empty()) {
      // Inside a fence even blank lines are skipped; a "~~~" line does not end a "```" block.
      if (fence == openFence) openFence = {};
      continue;
    }
    if (!fence.empty() || isBlank(line)) {
      if (auto s = judge(paragraph); !s) return s;
      paragraph = {};
      // Empty after a blank line, so only a fence line turns the skipping on.
      openFence = fence;
      continue;
    }
    if (paragraph.firstLine == 0) paragraph.firstLine = lineNumber;
    if (indentation(line) >= 4) continue;
    for (char c : line) {
      if (c == '*' || c == '_') ++paragraph.emphasis;
      if (c == ']') ++paragraph.linkEnds;
    }
  }
  return judge(paragraph);
}

Result<std::string> readDocument(const std::string& path, Report report) {
  auto text = readTextFile(path);
  if (!text) return text;
  if (const size_t line = utf8::firstMalformedLine(*text); line > 0) {
    if (report == Report::Warnings) {
      log::warn("input is not UTF-8, read as Windows-1252", {{"file", path}, {"line", line}});
    }
    *text = utf8::fromWindows1252(*text);
  }
  if (auto s = checkParseCost(*text); !s) return fail(path + ": " + s.error().message);
  return text;
}

}  // namespace quirel::markdown
