#pragma once

#include <string>

#include "common/error.h"
#include "markdown/frontmatter.h"
#include "render/headings.h"

namespace quirel::render {

struct renderedSection {
  std::string Body;
  std::string Footnotes;
  std::string ToC;
  FrontMatter frontMatter;
  std::vector<HeadingAnchor> Headings;  // what the body shows, in order; no tree behind them
};

// One document as a page of its own (section 0) or as a section of a
// combined collection (1, 2, ...).
Result<renderedSection> renderSection(const std::string& path, const std::string& collectionTitle,
                                      int section);

// The same on a page that holds other sections too: the heading ids are
// claimed on `page`, shared by all sections of the page.
Result<renderedSection> renderSection(const std::string& path, const std::string& collectionTitle,
                                      int section, PageIds& page);

// The whole, pretty-printed page of one document.
Result<std::string> Render(const std::string& path, const std::string& collectionTitle,
                           int section);

}  // namespace quirel::render
