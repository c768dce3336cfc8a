#pragma once

#include <string_view>

struct cmark_node;

namespace quirel::markdown {

// A numeric character reference has at most seven decimal or six
// hexadecimal digits; a longer one ("&#87654321;") is text as written. The
// parser of the library reads it as U+FFFD. `root` must have been parsed from
// `source` with source positions.
void keepLongReferencesAsText(cmark_node* root, std::string_view source);

}  // namespace quirel::markdown
