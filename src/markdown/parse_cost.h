#pragma once

#include <string>
#include <string_view>

#include "common/error.h"

namespace quirel::markdown {

// The parser's time on one paragraph grows with the number of emphasis
// markers times the number of link ends in it: tens of thousands of each in
// one paragraph take it minutes to hours. Such input gets an error naming the
// paragraph instead of a program that seems to hang. Fenced and indented code
// is not counted; ordinary documents come nowhere near the limit.
Status checkParseCost(std::string_view text);

// Reads a Markdown file, without a byte-order mark, and checks it as above.
Result<std::string> readDocument(const std::string& path);

}  // namespace quirel::markdown
