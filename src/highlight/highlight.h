#pragma once

#include <string>
#include <string_view>

#include "common/error.h"

namespace quirel::highlight {

// Syntax-highlighted HTML with inline styles for one code block, made by the
// built-in engine from the syntax definitions compiled into the program.
// Main thread only.
Result<std::string> highlightCode(std::string_view code, std::string_view language);

}  // namespace quirel::highlight
