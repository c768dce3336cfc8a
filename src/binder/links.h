#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "binder/file_id.h"
#include "binder/pages.h"
#include "render/link_check.h"
#include "render/render.h"

namespace quirel::binder {

// Where a link to one section leads once the collection is bound.
struct SectionTarget {
  FileId file;
  std::string page;     // separated: the file name of the section's page
  std::string firstId;  // combined: the id of its first level-1 heading
  // combined: the id on the page for each id the author can write after
  // "file.md#", where it differs
  std::map<std::string, std::string, std::less<>> ids;
};

// The rewriter for the links of the document at documentPath: a link to a
// section's file, with or without "#fragment", leads to that section's page
// (separated) or to its place in the one page (combined); links to anything
// else are kept as written.
// Where links to the sections lead when each has a page of its own.
std::vector<SectionTarget> separatedTargets(const std::vector<Section>& sections,
                                            const PagePlan& pages);

// Where links to the sections lead on one combined page: the ids the
// sections' headings get there, claimed in order on one page as the
// combined page claims them.
std::vector<SectionTarget> combinedTargets(const std::vector<Section>& sections, bool notesShown);

// The same, with the ids each entry of the section list takes on the page
// in the order its headings claim them (none for a file listed again). The
// sections are read on `jobs` threads; the ids are claimed in list order.
struct CombinedIds {
  std::vector<SectionTarget> targets;
  std::vector<std::vector<std::string>> claimed;
};
CombinedIds combinedIds(const std::vector<Section>& sections, bool notesShown, unsigned jobs);

// Links to the index lead to the cover: its page (separated) or the top of
// the one page (combined: an empty coverPage).
void addIndexTarget(std::vector<SectionTarget>& targets, const std::string& indexPath,
                    const std::string& coverPage);

// For each entry of the section list, the first entry that names the same
// file: itself, unless the file is listed again.
std::vector<size_t> firstListings(const std::vector<Section>& sections);

render::LinkRewriter sectionLinks(const std::vector<SectionTarget>& targets,
                                  const std::string& documentPath);

}  // namespace quirel::binder
