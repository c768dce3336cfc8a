#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "binder/binder.h"
#include "binder/links.h"
#include "common/error.h"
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

// The rule that parts the cover and the sections on a combined page.
inline constexpr std::string_view kRule = "<hr/>";

// The collection's record as the cover sees it: the front matter's own
// entries first, then the computed ones with the list's web links among
// them, in the list's order.
FrontMatter withCoverSections(const Collection& collection, const std::vector<Section>& computed);

// A collection is called by its index's title, else by its collection
// title.
std::string collectionTitle(const FrontMatter& index);

// The cover's own part of the page: its metadata, the index's text around
// the section list, and the list. `pageHeadings` are those of the rest of
// the page the cover is on, which its links may lead to.
Result<std::string> coverFragment(const Config& config, const Collection& collection,
                                  const FrontMatter& cover,
                                  const std::vector<SectionTarget>& targets,
                                  const std::vector<render::HeadingAnchor>& pageHeadings = {});

}  // namespace quirel::binder
