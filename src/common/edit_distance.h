#pragma once

#include <cstddef>
#include <string_view>

namespace quirel {

// The number of single-byte insertions, deletions and substitutions that
// turn one text into the other.
size_t editDistance(std::string_view a, std::string_view b);

}  // namespace quirel
