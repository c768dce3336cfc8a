#pragma once

#include <string>
#include <vector>

#include "common/error.h"

namespace quirel::page {

// Writes the built-in templates, stylesheets and reader script into the
// folder as files to edit (templates/, styles/, scripts/), a README.md
// about them and a settings file, config.yaml, that names them with
// absolute paths: rendering with it makes the built-in page. The folder is
// created as needed; a file of those names already there is never
// overwritten: the export then writes nothing and the error names it.
// Returns the paths written, in order.
Result<std::vector<std::string>> exportTheme(const std::string& folder);

}  // namespace quirel::page
