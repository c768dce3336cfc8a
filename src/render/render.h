#pragma once

#include <string>

#include "common/error.h"
#include "markdown/frontmatter.h"

namespace quirel::render {

struct renderedSection {
  std::string Body;
  std::string Footnotes;
  std::string ToC;
  FrontMatter frontMatter;
};

Result<renderedSection> renderSection(const std::string& path, const std::string& collectionTitle,
                                      int section);

// The whole, pretty-printed page of one document.
Result<std::string> Render(const std::string& path, const std::string& collectionTitle,
                           int section);

}  // namespace quirel::render
