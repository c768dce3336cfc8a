#pragma once

#include <functional>
#include <string>
#include <vector>

#include "binder/pages.h"
#include "common/error.h"
#include "markdown/frontmatter.h"
#include "settings/config.h"

namespace quirel::binder {

// A collection as its index describes it.
struct Collection {
  std::string indexPath;
  std::string indexBody;    // the index's Markdown after its front matter
  FrontMatter frontMatter;  // with the collection title settled
  std::vector<Section> sections;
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

Result<std::vector<Section>> extractDocumentSections(const std::string& indexPath);
Status bindWeb(const Config& config, const Collection& collection, const PagePlan& pages,
               const PageOutput& output);
Status bindPrint(const Config& config, const Collection& collection, const PagePlan& pages,
                 const PageOutput& output);

}  // namespace quirel::binder
