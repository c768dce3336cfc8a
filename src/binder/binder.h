#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/error.h"
#include "markdown/frontmatter.h"

namespace quirel::binder {

// Where the pages of a collection go: `place` turns a Markdown path into the
// path of its page (Bind also creates the file there), `emit` takes a page.
struct PageOutput {
  std::function<Result<std::string>(const std::string& input)> place;
  std::function<Status(const std::string& path, std::string page)> emit;
};

// A page of a collection built in memory: the path bind writes it to.
struct boundPage {
  std::string path;
  std::string text;
};

// The index's front matter, its collection title settled, and its sections.
struct Collection {
  FrontMatter frontMatter;
  std::vector<Section> sections;
};

// Writes the collection's pages; returns how many.
Result<int> Bind(const std::string& indexPath, const std::string& mode);

// Every page Bind would write, in its order (the cover last; a later page
// replaces an earlier one of the same path), without touching the disk.
Result<std::vector<boundPage>> bindPages(const std::string& indexPath, const Collection& collection,
                                         const std::string& mode);

// The separated-mode page of one of the collection's sections.
Result<boundPage> bindSectionPage(const Collection& collection, const Section& section);

Result<Collection> readCollection(const std::string& indexPath);
Result<std::vector<Section>> extractDocumentSections(const std::string& indexPath);
Status bindWeb(const std::string& outputPath, const Collection& collection,
               const PageOutput& output);
Status bindPrint(const std::string& outputPath, const Collection& collection,
                 const PageOutput& output);

}  // namespace quirel::binder
