#pragma once

#include <string>

#include "cli/command.h"

// Shell completion scripts generated from the command tree: sub-command
// names, flags, flag values and Markdown file arguments.
namespace quirel::cli {

std::string bashCompletion(const Command& root);
std::string zshCompletion(const Command& root);
std::string fishCompletion(const Command& root);

}  // namespace quirel::cli
