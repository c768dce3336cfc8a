#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "markdown/node.h"
#include "render/headings.h"

namespace quirel::render {

// "https:", "mailto:" and the like lead away from the document's files.
bool hasScheme(std::string_view destination);

// A link as the writer wrote it, before a collection rewrites it.
struct WrittenLink {
  std::string destination;
  int line = 0;  // in the document's text, front matter included; 0: unknown
};

// The links of a document that lead to something local: a file beside it
// or an anchor; web addresses, mail addresses and footnote references are
// left out. `firstLine` is the text's line that the tree's line 1 is.
std::vector<WrittenLink> localLinks(const markdown::Node& root, int firstLine);

// Warns once per link that leads nowhere, naming the document, the line and
// the target: a file that does not exist, or a "#fragment" that no heading
// and no element of the page's body carries. Links to another file are
// checked for the file only.
void checkLinks(const std::vector<WrittenLink>& links, const std::string& documentPath,
                const std::vector<HeadingAnchor>& headings, std::string_view body);

}  // namespace quirel::render
