#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "markdown/node.h"
#include "render/headings.h"

namespace quirel::render {

// A link as the writer wrote it, before a collection rewrites it.
struct WrittenLink {
  std::string destination;
  int line = 0;  // in the document's text, front matter included; 0: unknown
};

// The links of a document that lead to something local: a file beside it
// or an anchor; web addresses, mail addresses and footnote references are
// left out. `firstLine` is the text's line that the tree's line 1 is.
std::vector<WrittenLink> localLinks(const markdown::Node& root, int firstLine);

// The line of a document's text that its body, after the front matter,
// starts on.
int firstLineOf(std::string_view text, std::string_view body);

// Warns once per link that leads nowhere, naming the document, the line and
// the target: a file that does not exist, or a "#fragment" that no heading
// and no element of the page's body carries. The fragment of a link to
// another Markdown or HTML file is looked for in that file, among the ids
// its own page gives its headings and the ids its markup carries.
void checkLinks(const std::vector<WrittenLink>& links, const std::string& documentPath,
                const std::vector<HeadingAnchor>& headings, std::string_view body);

}  // namespace quirel::render
