#pragma once

#include <string>
#include <vector>

#include "cli/command.h"

namespace quirel::cli {

// One line per flag: shorthand and long name, "string" for text flags,
// the help text and a non-empty text default, in aligned columns.
std::string flagUsages(const std::vector<FlagPtr>& flags);

// "Usage:", the usage lines, sub-commands, flags, inherited flags.
std::string usageText(const Command& command);

// The long (or short) description, a blank line and the usage text.
std::string helpText(const Command& command);

}  // namespace quirel::cli
