#pragma once

#include <cmark-gfm.h>

#include <optional>
#include <string_view>
#include <vector>

namespace quirel::markdown {

// The source text of a parsed document by line, for the rules that need to
// see how a text was written: the parser's text nodes hold it with escapes
// and references already read.
class SourceLines {
 public:
  explicit SourceLines(std::string_view source);

  // The stretch of the source a one-line text node was read from (the parse
  // must have kept source positions).
  std::optional<std::string_view> sliceOf(cmark_node* text) const;

  // Whether a text node's literal is exactly its stretch of the source.
  bool holdsAsWritten(cmark_node* text) const;

 private:
  std::string_view source_;
  std::vector<size_t> starts_;
};

}  // namespace quirel::markdown
