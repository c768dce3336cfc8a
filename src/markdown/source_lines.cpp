/*
 * Maps a text node's line and columns back to the bytes it was read from. The constructor records
 * where each line starts, and the lookups add the column to that start. The source is only viewed,
 * so its buffer must outlive the object.
 */
#include "markdown/source_lines.h"

namespace quirel::markdown {

SourceLines::SourceLines(std::string_view source) : source_(source) {
  starts_.push_back(0);
  for (size_t i = 0; i < source.size(); ++i) {
    if (source[i] == '\n') starts_.push_back(i + 1);
  }
}

std::optional<std::string_view> SourceLines::sliceOf(cmark_node* text) const {
  const int line = cmark_node_get_start_line(text);
  const int first = cmark_node_get_start_column(text);
  const int last = cmark_node_get_end_column(text);
  if (line < 1 || static_cast<size_t>(line) > starts_.size() || first < 1 || last < first ||
      cmark_node_get_end_line(text) != line) {
    return std::nullopt;
  }
  const size_t from = starts_[line - 1] + first - 1;
  // Both columns are inclusive: columns 3 to 5 on a line starting at 10 give offset 12 and length
  // 3.
  const size_t length = last - first + 1;
  if (from + length > source_.size()) return std::nullopt;
  return source_.substr(from, length);
}

bool SourceLines::holdsAsWritten(cmark_node* text) const {
  const std::optional<std::string_view> slice = sliceOf(text);
  const char* literal = cmark_node_get_literal(text);
  return slice && literal != nullptr && *slice == literal;
}

}  // namespace quirel::markdown
