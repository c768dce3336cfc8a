#pragma once

#include <string>
#include <string_view>

#include "cli/command.h"

namespace quirel::cli {

// The manual page quirel(1) in roff, made from the command tree so that it
// says exactly what --help says: every command, its flags and defaults.
std::string manualPage(const Command& root, std::string_view version);

}  // namespace quirel::cli
