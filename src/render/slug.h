#pragma once

#include <string>
#include <string_view>

namespace quirel::render {

// Lower-case ASCII slug of a text, for anchors and output file names.
std::string makeSlug(std::string_view text);

}  // namespace quirel::render
