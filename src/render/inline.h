#pragma once

#include <string>

#include "markdown/node.h"

// Markup that the body and the footnote list write alike.
namespace quirel::render {

// The start tag of a link. A link to a place in the page stays in the tab;
// every other opens a new one.
void appendLinkStart(std::string& out, const markdown::Node& link);

// A numbered reference to a footnote; in a combined page the section number
// keeps the footnotes of different sections apart.
void appendFootnoteLink(std::string& out, const markdown::Node& link, int section);

void appendInlineCode(std::string& out, const markdown::Node& code);

}  // namespace quirel::render
