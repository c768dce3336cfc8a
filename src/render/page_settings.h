#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "markdown/frontmatter.h"
#include "render/headings.h"
#include "settings/config.h"

namespace quirel::render {

// The settings for the page of a document: its front matter's page_break,
// paper, color_scheme, lang and labels over those of the settings file, and its style_add
// files, taken from the document's folder, after those of the settings file. A value the
// front matter gets
// wrong is warned about, naming the file, and the settings' value is kept.
Config withFrontMatter(const Config& config, const FrontMatter& frontMatter, std::string_view file);

// What a page is called: the front matter's title, else the text of its
// first level-1 heading outside the speaker notes; empty when it has neither.
std::string pageTitle(const FrontMatter& frontMatter, const std::vector<HeadingAnchor>& headings);

}  // namespace quirel::render
