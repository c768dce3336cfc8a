#pragma once

#include <string>
#include <string_view>

#include "common/error.h"

namespace quirel::highlight {

// The markup the library-based highlighter module makes for a code block:
// the reference the built-in engine is tested and measured against. The
// program itself never opens the module. Main thread only.
Result<std::string> highlightWithModule(std::string_view code, std::string_view language);

// Whether the module could be opened; the error says why not.
Status moduleStatus();

}  // namespace quirel::highlight
