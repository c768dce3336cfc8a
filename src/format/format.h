#pragma once

#include <string>
#include <string_view>

namespace quirel::format {

// Switches the pretty-printer's process-wide condensing mode on; nothing
// switches it off again.
void enableCondensing();

// Pretty-prints an HTML page or fragment. Never fails.
std::string format(std::string_view html);

}  // namespace quirel::format
