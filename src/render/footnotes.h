#pragma once

#include <string>

#include "markdown/node.h"

namespace quirel::render {

// The document's footnote list as an ordered list, or "" without footnotes.
std::string generateFootnotes(const markdown::Node& root, int section);
// The content of one footnote; the section number enters the footnote links
// inside it.
std::string generateFootnoteItem(const markdown::Node& node, int section = 0);

}  // namespace quirel::render
