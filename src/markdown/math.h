#pragma once

#include <cmark-gfm.h>

namespace quirel::markdown {

// A syntax extension for formulas in TeX: `$...$` in a line of text,
// `$$...$$` for a displayed formula, and `$`...`$` with backticks around
// TeX that has dollars of its own. The TeX is kept exactly as written,
// escapes and all, in a code span marked as the extension's. Created once,
// on first call.
cmark_syntax_extension* mathExtension();

// Whether a code span holds a formula, and whether that formula is displayed.
bool isMath(cmark_node* node);
bool isDisplayMath(cmark_node* node);

}  // namespace quirel::markdown
