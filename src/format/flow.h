#pragma once

#include <cstdint>
#include <string_view>

namespace quirel::format {

// How a browser lays an element out by default, as far as line breaks in the
// markup are concerned: inside a line of text a line break shows as a blank,
// next to a block edge or a forced break it shows as nothing.
enum class Flow : std::uint8_t {
  Block,        // its edges end the line of text: div, p, li, br, ...
  Transparent,  // its tags sit inside the text and show nothing: em, a, del, sup, comments
  Boxed,        // a box in the line, like a word, with its own inside: button, svg
  Void,         // a thing in the line, like a word, that holds nothing: img, input
};

// The flow of a lower-case tag name; a name that is neither a known block nor
// known to sit in a line (a custom element) is transparent.
Flow flowOf(std::string_view name);

}  // namespace quirel::format
