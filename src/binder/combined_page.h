#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quirel::binder {

// The combined page is formatted a piece at a time: each section on the
// thread that rendered it, and the page around them once, with a mark
// where the body goes. Formatting the whole page at once would hold a tree
// of every tag of the book.

// Stands for the body in the page around it.
inline constexpr std::string_view kBodyMark = "<div id=\"quirel-body-mark\"></div>";

// The nesting level the page gives its body: that of the mark, when it
// stands on a line of its own in the formatted page; none otherwise.
std::optional<std::size_t> bodyLevel(std::string_view formattedPage);

// A piece of the body formatted where it stands: at `level`, or not at all
// when the level is unknown.
std::string formatPiece(std::string_view html, std::optional<std::size_t> level);

// The formatted page with the pieces, formatted at `level`, in place of the
// mark, each on a line of its own; each piece is freed once it is in.
std::string withBody(std::string_view formattedPage, std::vector<std::string>& pieces,
                     std::size_t level);

}  // namespace quirel::binder
