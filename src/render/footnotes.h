#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "markdown/node.h"
#include "settings/config.h"

namespace quirel::render {

// The document's footnote list as an ordered list, or "" without footnotes.
std::string generateFootnotes(const Config& config, const markdown::Node& root, int section);
// The content of one footnote; the section number enters the footnote links
// inside it.
std::string generateFootnoteItem(const Config& config, const markdown::Node& node, int section = 0);

// The footnote references of the body that name no footnote ("[^gone]"),
// in document order, as the parser found them written (not escaped).
// Speaker notes, which have no footnotes of their own, are not searched.
std::vector<std::string> footnoteReferencesWithoutText(const markdown::Node& root);

}  // namespace quirel::render
