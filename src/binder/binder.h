#pragma once

#include <functional>
#include <string>
#include <vector>

#include "binder/pages.h"
#include "common/error.h"
#include "markdown/frontmatter.h"
#include "settings/config.h"

namespace quirel::binder {

// A web address in the index's section list ("- [Upstream](https://...)"):
// no section, but a link the cover shows among them.
struct ListedLink {
  Section link;       // the label and the address as written
  size_t before = 0;  // how many sections the list names before it
};

// The index's section list: the files it names, and its web addresses.
struct SectionList {
  std::vector<Section> sections;
  std::vector<ListedLink> webLinks;
  std::vector<std::string> missing;  // listed files that were not found, left out
};

// A collection as its index describes it.
struct Collection {
  std::string indexPath;
  std::string indexBody;    // the index's Markdown after its front matter
  int indexFirstLine = 1;   // the index's line that indexBody starts on
  FrontMatter frontMatter;  // with the collection title settled
  std::vector<Section> sections;
  std::vector<ListedLink> webLinks;
  std::vector<std::string> missing;  // listed files that were not found, left out
};

// A page of a collection built in memory: the path bind writes it to.
struct BoundPage {
  std::string path;
  std::string text;
};

// Where the pages of a collection go. `fileOf` names the file made of the
// page planned for an HTML path (empty: that path itself); links between
// pages lead to those names. `emit` takes each page under that name.
struct PageOutput {
  std::function<std::string(const std::string& htmlPath)> fileOf;
  std::function<Status(const std::string& path, std::string page)> emit;
};

// Each page replaces the old one only when complete.
PageOutput writtenPages();

// A section's failure as a run reports it: its message names the section's
// file. The binder logs no failure of its own; its callers report the one
// it returns.
Error sectionFailure(const std::string& path, const Error& error);

Result<Collection> readCollection(const std::string& indexPath);

// Writes the collection's pages; returns how many.
Result<int> Bind(const Config& config, const std::string& indexPath, const std::string& mode,
                 const PageOutput& output = writtenPages());

// Every page Bind would write, in its order (the cover last), without
// touching the disk.
Result<std::vector<BoundPage>> bindPages(const Config& config, const Collection& collection,
                                         const std::string& mode);

// The separated-mode page of one of the collection's sections.
Result<BoundPage> bindSectionPage(const Config& config, const Collection& collection,
                                  const Section& section);

// The links standing in the items of the index's lists. A link with a URL
// scheme is no section; it is listed on the cover when its list also names
// sections, and is otherwise part of the index's text. `text` is the whole
// index as read.
SectionList sectionsOf(const std::string& indexPath, std::string_view text);
Status bindWeb(const Config& config, const Collection& collection, const PagePlan& pages,
               const PageOutput& output);
Status bindPrint(const Config& config, const Collection& collection, const PagePlan& pages,
                 const PageOutput& output);

}  // namespace quirel::binder
