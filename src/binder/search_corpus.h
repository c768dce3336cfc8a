#pragma once

#include <string>
#include <vector>

#include "markdown/frontmatter.h"
#include "render/search_text.h"

namespace quirel::binder {

// What a collection of pages searches: each section page, by file and name,
// with the passages of its text.
struct SearchedPage {
  Section page;
  std::vector<render::SearchPassage> passages;
};

// The pages as the search script reads them, JSON:
// {"pages": [[file, name], ...], "passages": [[page, id, heading, text], ...]}.
std::string searchCorpus(const std::vector<SearchedPage>& pages);

}  // namespace quirel::binder
