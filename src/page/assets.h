#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/error.h"
#include "page/template.h"

namespace quirel::page {

// Parses every file matching the pattern ("*", "?", "[...]" within one path
// element; "**" like "*") in name order. When the pattern is empty nothing is
// looked for; when the override set cannot be used for any reason the line
// "override templates not found, using embedded" is logged and the built-in
// templates are parsed instead. The line is a warning when the user chose
// the pattern, and a debug line for the default one, which is usually absent.
Result<TemplateSet> loadTemplates(std::string_view pattern, bool chosen = true);

// The built-in templates, every file under "templates/".
Result<TemplateSet> builtinTemplates();

// The override file's bytes, or (with the line "override asset not found,
// using embedded" when the override cannot be read; a warning only for a
// path the user chose) the built-in file's.
Result<std::string> loadAsset(std::string_view overridePath, std::string_view builtinName,
                              bool chosen = true);

// The override file's bytes; nothing when the path is empty, and nothing
// after the warning "override asset not found, using embedded" when the file
// cannot be read.
std::optional<std::string> readOverride(std::string_view overridePath, bool chosen = true);

}  // namespace quirel::page
