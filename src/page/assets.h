#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/error.h"
#include "page/template.h"

namespace quirel::page {

// The built-in templates with every file matching the pattern ("*", "?",
// "[...]" within one path element; "**" like "*") parsed over them in name
// order: a file's define blocks replace the templates of their names, so a
// folder holding only "frontmatter.tmpl" changes only that one. When the
// pattern is empty nothing is looked for; when it matches nothing, matches a
// folder or a file that cannot be read, the line "override templates not
// found, using embedded" is logged and the built-in set is used. The line is
// a warning when the user chose the pattern, and a debug line for the
// default one, which is usually absent. A file that does not parse is an
// error naming the file and its line.
Result<TemplateSet> loadTemplates(std::string_view pattern, bool chosen = true);

// The built-in templates, every file under "templates/".
Result<TemplateSet> builtinTemplates();

// The override file's bytes, or (with the line "override asset not found,
// using embedded" when the override cannot be read; a warning only for a
// path the user chose) the built-in file's. An override that is byte for
// byte the built-in file's readable source (as `quirel theme export` writes
// it) gives the built-in file, which is the same stylesheet or script made
// compact.
Result<std::string> loadAsset(std::string_view overridePath, std::string_view builtinName,
                              bool chosen = true);

// The override file's bytes; nothing when the path is empty, and nothing
// after the warning "override asset not found, using embedded" when the file
// cannot be read.
std::optional<std::string> readOverride(std::string_view overridePath, bool chosen = true);

}  // namespace quirel::page
