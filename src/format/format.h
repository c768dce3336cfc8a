#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quirel::format {

// How the pretty-printer lays out inline content. Condensed, as pages are
// written: an element holding only inline content stays on one line where
// it fits, and text goes on after inline markup on its line. Expanded: their
// tags and texts go on lines of their own where a blank stood between them.
enum class Layout { Condensed, Expanded };

// Pretty-prints an HTML page or fragment. Never fails.
std::string format(std::string_view html, Layout layout = Layout::Condensed);

// The same for a fragment that stands at `level` of a page: its lines are
// indented as the page's own would be there, but for the first, which
// goes where the caller puts it.
std::string formatAt(std::string_view html, std::size_t level, Layout layout = Layout::Condensed);

}  // namespace quirel::format
