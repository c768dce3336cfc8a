#pragma once

#include <string>
#include <string_view>

#include "markdown/node.h"

namespace quirel::markdown {

// Small readings of text as it was written, for the conversion of the
// parser's tree.

// The code points that end and start a text, for the word test of
// intraword emphasis.
char32_t lastCodePoint(std::string_view text);
char32_t firstCodePoint(std::string_view text);

// Letters and digits; outside ASCII only the ranges that are clearly
// letters count, so punctuation next to emphasis never looks like a word.
bool isWordChar(char32_t c);

// Removes an explicit heading id ("{#name}") from the end of a heading.
void stripHeadingId(Node* heading);

// A block of raw HTML that is one comment as a whole holds speaker notes.
bool isNotesBlock(std::string_view literal);

// The Markdown of a notes block: its text without any comment marker.
std::string notesMarkdown(std::string_view literal);

}  // namespace quirel::markdown
