#pragma once

#include <string>

#include "markdown/node.h"
#include "settings/config.h"

// Markup that the body and the footnote list write alike.
namespace quirel::render {

// The start tag of a link. A link to a place in the page stays in the tab;
// every other opens a new one.
void appendLinkStart(std::string& out, const markdown::Node& link);

// The title attribute of a link or image that has a title.
void appendTitle(std::string& out, const markdown::Node& linkOrImage);

// A numbered reference to a footnote; in a combined page the section number
// keeps the footnotes of different sections apart.
void appendFootnoteLink(std::string& out, const markdown::Node& link, int section);

void appendInlineCode(std::string& out, const markdown::Node& code);

// A formula's TeX in the element the page's math script typesets; `block`
// for a displayed formula that stands alone. The TeX is the fallback when
// scripts do not run, and the line names it in the script's messages.
void appendMath(std::string& out, const markdown::Node& math, bool block);

// The writer's own HTML, as written but for the elements that would take
// over the page; with --no-notes a comment is a note to self and is left out.
void appendRawHtml(std::string& out, std::string_view html, const Config& config);

}  // namespace quirel::render
