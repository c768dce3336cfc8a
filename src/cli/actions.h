#pragma once

#include <string>
#include <vector>

#include "cli/command.h"

namespace quirel::cli {

// `render FILE`: one Markdown file to one page in the output directory.
Status renderAction(Command& command, const std::vector<std::string>& args, Io& io);

// `bind INDEX`: a collection, separated or combined by the mode flag.
Status bindAction(Command& command, const std::vector<std::string>& args, Io& io);

}  // namespace quirel::cli
