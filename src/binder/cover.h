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
std::string renderIntroduction(const Config& config, const std::string& indexPath,
                               std::string_view body, const FrontMatter& collection,
                               const std::vector<Section>& sections,
                               const render::LinkRewriter& links);

}  // namespace quirel::binder
