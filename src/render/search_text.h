#pragma once

#include <string>
#include <vector>

#include "markdown/node.h"
#include "render/headings.h"

namespace quirel::render {

// The text under one heading, up to the next, as a collection's search
// finds it; the text before the first heading has an empty id.
struct SearchPassage {
  std::string id;       // the heading's id on its page
  std::string heading;  // what the heading says
  std::string text;     // the words under it, blocks apart by a blank
};

// The passages of a document, in order; speaker notes and raw HTML are left
// out, code is in. `headings` are the document's, with their nodes.
std::vector<SearchPassage> searchPassages(const markdown::Node& root,
                                          const std::vector<HeadingAnchor>& headings);

}  // namespace quirel::render
