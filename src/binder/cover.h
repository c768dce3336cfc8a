#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "markdown/frontmatter.h"
#include "render/render.h"

namespace quirel::binder {

// The index's own Markdown outside its section list, such as an
// introduction, rendered like body text for the cover: the lists that hold
// section links are left out, and so is a level-1 heading that only repeats
// the collection's title, which the cover shows already. Empty when nothing
// is left.
// Its links are checked as a page's are, a "#fragment" against the cover's
// own ids and `pageHeadings`, those of the page it is on.
struct IndexText {
  const std::string& path;
  std::string_view body;  // after the front matter
  int firstLine = 1;      // the line of the file that body starts on
};
std::string renderIntroduction(const Config& config, const IndexText& index,
                               const FrontMatter& collection, const std::vector<Section>& sections,
                               const render::LinkRewriter& links,
                               const std::vector<render::HeadingAnchor>& pageHeadings);

}  // namespace quirel::binder
