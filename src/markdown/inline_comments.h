#pragma once

#include <string_view>

struct cmark_node;

namespace quirel::markdown {

// Reads the HTML comments inside paragraphs and other inline text by the
// rules writers now expect: "<!-->" and "<!--->" are comments, and a comment
// may hold "--" ("<!-- old -- keep -->"). The parser of the library reads
// such comments as text. Only text that stands in `source` exactly as the
// parser read it is taken, so an escaped "\<!--" or "&lt;!--" stays text.
// `root` must have been parsed from `source` with source positions.
void readInlineComments(cmark_node* root, std::string_view source);

}  // namespace quirel::markdown
