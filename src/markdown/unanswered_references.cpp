#include "markdown/unanswered_references.h"

namespace quirel::markdown {

LineStarts::LineStarts(std::string_view text) {
  starts_.push_back(0);
  for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
    starts_.push_back(at + 1);
}

std::string_view LineStarts::from(std::string_view text, int line, int column) const {
  if (line < 1 || column < 1 || static_cast<std::size_t>(line) > starts_.size()) return {};
  const std::size_t at = starts_[line - 1] + static_cast<std::size_t>(column) - 1;
  return at < text.size() ? text.substr(at) : std::string_view();
}

namespace {

bool isReferenceLabel(std::string_view label) {
  return !label.empty() && label.find_first_of(" \t\n[") == std::string_view::npos;
}

// Whether the bracket at `at` opens a reference: written as a bracket, with
// an even number of backslashes before it.
bool opensUnescaped(std::string_view written, std::size_t at) {
  if (written[at] != '[') return false;
  std::size_t backslashes = 0;
  while (backslashes < at && written[at - backslashes - 1] == '\\') ++backslashes;
  return backslashes % 2 == 0;
}

}  // namespace

void appendUnansweredReferences(std::string_view literal, std::string_view written,
                                std::string& out) {
  // Each reference of the literal stands in the source in the same order; the
  // part after its bracket ("^label]") is written the same either way, so it
  // is found there and the bracket before it looked at. The node's start may
  // fall short of its text (on an indented line), never past it.
  std::size_t cursor = 0;
  for (std::size_t start = literal.find("[^"); start != std::string_view::npos;
       start = literal.find("[^", start + 2)) {
    const std::size_t end = literal.find(']', start + 2);
    if (end == std::string_view::npos) return;
    if (!isReferenceLabel(literal.substr(start + 2, end - start - 2))) continue;
    const std::string_view reference = literal.substr(start, end - start + 1);
    const std::size_t found = written.find(reference.substr(1), cursor);
    if (found == std::string_view::npos) continue;
    cursor = found + reference.size() - 1;
    if (found == 0 || !opensUnescaped(written, found - 1)) continue;
    out.append(reference).push_back('\n');
  }
}

}  // namespace quirel::markdown
