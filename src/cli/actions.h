#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"

namespace quirel::cli {

// `render FILE...`: each Markdown file to one page in the output directory.
Outcome renderAction(Command& command, const std::vector<std::string>& args, Io& io);

// `bind INDEX`: a collection, separated or combined by the mode flag.
Outcome bindAction(Command& command, const std::vector<std::string>& args, Io& io);

// `theme export DIR`: the built-in theme as files to edit, and settings naming them.
Outcome themeExportAction(Command& command, const std::vector<std::string>& args, Io& io);

// ".md" in any letter case, or ".markdown".
bool isMarkdownName(std::string_view path);

}  // namespace quirel::cli
