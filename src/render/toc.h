#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "markdown/frontmatter.h"
#include "markdown/node.h"
#include "render/headings.h"

namespace quirel::render {

// The table of contents of one document, with the ids of a page of its own.
std::string generateToC(const markdown::Node& root);

// The table of contents of headings rendered already, on one page; `name`
// is what screen readers call it.
std::string generateToC(std::span<const HeadingAnchor> headings,
                        std::string_view name = "Contents");

// The contents of a section page: every section of its collection, by
// name and page, with this page's own headings where its entry (the one
// with an empty path) stands.
std::string generateBookToC(std::span<const Section> chapters,
                            std::span<const HeadingAnchor> headings,
                            std::string_view name = "Contents");

// One table of contents over several documents, with the ids that they
// get when rendered one after the other on one page.
std::string generateGlobalToC(const std::vector<std::string>& paths);

// The id of a document's first level-1 heading on a page of its own.
Result<std::string> extractFirstH1ID(const std::string& path);

// The slug of the file name of `path`, without ".md": the id a section
// without a level-1 heading is linked by.
std::string fileNameId(const std::string& path);

// The id of the first level-1 heading among `headings`; without one, the
// slug of the file name of `path`, with a warning.
std::string firstH1Id(std::span<const HeadingAnchor> headings, const std::string& path);

}  // namespace quirel::render
