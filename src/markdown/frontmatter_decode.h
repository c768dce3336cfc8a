#pragma once

#include <string_view>

#include "common/error.h"
#include "markdown/frontmatter.h"

namespace quirel::markdown {

// Each decoder fills the record from one front matter's content and stops
// at nothing short of a syntax error: a value of the wrong shape is
// reported after the other keys have been decoded, so the record keeps
// whatever did decode.

// Keys as written ("collection_title"); scalars are taken as written.
Status decodeYamlFrontMatter(std::string_view text, FrontMatter& record);

// Keys match the field names in any letter case; every value is a text.
Status decodeTomlFrontMatter(std::string_view text, FrontMatter& record);
Status decodeJsonFrontMatter(std::string_view text, FrontMatter& record);

}  // namespace quirel::markdown
