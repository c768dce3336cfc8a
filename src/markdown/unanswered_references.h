#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quirel::markdown {

// Where each line of a text starts, to find a node's place from the line and
// column the parser gives it.
class LineStarts {
 public:
  explicit LineStarts(std::string_view text);
  // The text from the 1-based line and column on; empty when the parser gave
  // no place.
  std::string_view from(std::string_view text, int line, int column) const;

 private:
  std::vector<std::size_t> starts_;
};

// The footnote references ("[^label]") in the literal of one text node that
// stood unescaped in the source: the parser turns a reference that names no
// note into text, and its text no longer shows which brackets were escaped
// (`\[^x]`, `&#91;^x]`). `written` is the source from the node's start on.
// The references are returned as written, joined to `out` one a line.
void appendUnansweredReferences(std::string_view literal, std::string_view written,
                                std::string& out);

}  // namespace quirel::markdown
