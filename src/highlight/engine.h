#pragma once

#include <string>
#include <string_view>

namespace quirel::highlight {

// The markup of one code block as the built-in engine highlights it: the
// compiled syntax definitions, run without any library. Any thread.
std::string highlightWithEngine(std::string_view code, std::string_view language);

}  // namespace quirel::highlight
