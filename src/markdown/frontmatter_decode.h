#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "markdown/frontmatter.h"

namespace quirel::markdown {

// Each decoder fills the record from one front matter's content and stops
// at nothing short of a syntax error: a value of the wrong shape is
// reported after the other keys have been decoded, so the record keeps
// whatever did decode.

// What is wrong with a front matter, and on which of its lines (1 for the
// first line of the text decoded; 0 when the decoder cannot tell).
struct DecodeError {
  std::string message;
  int line = 0;
};
using DecodeStatus = std::expected<void, DecodeError>;

// Keys as written ("collection_title"); scalars are taken as written.
DecodeStatus decodeYamlFrontMatter(std::string_view text, FrontMatter& record);

// Keys match the field names in any letter case; every value is a text, or
// in TOML a date or time, taken as written.
DecodeStatus decodeTomlFrontMatter(std::string_view text, FrontMatter& record);
DecodeStatus decodeJsonFrontMatter(std::string_view text, FrontMatter& record);

}  // namespace quirel::markdown
