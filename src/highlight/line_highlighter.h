#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "highlight/rule_match.h"
#include "highlight/syntax_model.h"

namespace quirel::highlight {

// The contexts open at the end of a line, innermost last, each with the
// captures of the rule that opened it.
struct HighlightState {
  struct Entry {
    Context* context;
    Captures captures;
  };
  std::vector<Entry> stack;
};

// A stretch of a line shown in one format: [offset, offset + length) in
// UTF-16 units.
struct FormatRange {
  int offset;
  int length;
  const Format* format;
};

// Highlights one line (without its line break) of `definition`, continuing
// from `state`; appends the ranges of the line in order. Only on the thread
// that loaded the definition: rules keep per-line matching state.
void highlightLine(Definition& definition, std::u16string_view line, HighlightState& state,
                   std::vector<FormatRange>& ranges);

}  // namespace quirel::highlight
