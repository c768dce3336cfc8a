#pragma once

#include <string>
#include <vector>

#include "common/error.h"
#include "markdown/frontmatter.h"

namespace quirel::binder {

// Writes the collection's pages; returns how many.
Result<int> Bind(const std::string& indexPath, const std::string& mode);

Result<std::vector<Section>> extractDocumentSections(const std::string& indexPath);
Status bindWeb(const std::string& outputPath, const std::vector<Section>& sections,
               const FrontMatter& collection);
Status bindPrint(const std::string& outputPath, const std::vector<Section>& sections,
                 const FrontMatter& collection);

}  // namespace quirel::binder
