#pragma once

#include <string>
#include <string_view>

#include "common/error.h"

namespace quirel::highlight {

// Syntax-highlighted HTML with inline styles for one code block, made by the
// built-in engine from the syntax definitions compiled into the program.
// Any thread: each loads the definitions it uses for itself.
Result<std::string> highlightCode(std::string_view code, std::string_view language);

}  // namespace quirel::highlight
