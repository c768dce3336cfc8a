#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quirel::format {

// Switches the pretty-printer's process-wide condensing mode on; nothing
// switches it off again.
void enableCondensing();

// Pretty-prints an HTML page or fragment. Never fails.
std::string format(std::string_view html);

// The same for a fragment that stands at `level` of a page: its lines are
// indented as the page's own would be there, but for the first, which
// goes where the caller puts it.
std::string formatAt(std::string_view html, std::size_t level);

}  // namespace quirel::format
