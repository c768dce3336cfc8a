#pragma once

#include <string>

#include "markdown/node.h"

namespace quirel::render {

// The document's footnote list as an ordered list, or "" without footnotes.
std::string generateFootnotes(const markdown::Node& root, int section);
std::string generateFootnoteItem(const markdown::Node& node);

}  // namespace quirel::render
