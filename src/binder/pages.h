#pragma once

#include <string>
#include <vector>

#include "common/error.h"
#include "markdown/frontmatter.h"
#include "settings/config.h"

namespace quirel::binder {

// Where the pages of a collection go.
struct PagePlan {
  std::string cover;               // the collection's own page
  std::vector<std::string> pages;  // one per section, in list order (separated mode only)
};

// Plans the pages so that binding never destroys a file: a page that would
// be written over the index or a section file is an error naming both, and
// a section whose page is taken already (by the cover or an earlier
// section) gets the first free name, "intro-1.html", "intro-2.html", ...,
// with a warning. Touches no file.
Result<PagePlan> planPages(const Config& config, const std::string& indexPath,
                           const std::vector<Section>& sections, bool separated);

}  // namespace quirel::binder
