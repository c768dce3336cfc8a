#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "highlight/syntax_data.h"
#include "highlight/syntax_model.h"

namespace quirel::highlight {

using Captures = std::vector<std::u16string>;

// Where a rule tried at `offset` ends: `end` > offset on a match. A rule
// that cannot match before some later position says so in `skip` (-1: not
// on this line at all), so that it is not tried again before then.
struct RuleMatch {
  RuleMatch(int matchEnd, int skipTo = 0, Captures matched = {})
      : end(matchEnd), skip(skipTo), captures(std::move(matched)) {}
  int end;
  int skip;
  Captures captures;
};

RuleMatch matchRule(Rule& rule, std::u16string_view line, int offset, const Captures& captures,
                    const CharTables& chars);

}  // namespace quirel::highlight
