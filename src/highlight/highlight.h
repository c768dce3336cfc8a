#pragma once

#include <string>
#include <string_view>
#include <thread>

#include "common/error.h"

namespace quirel::highlight {

// Syntax-highlighted HTML with inline styles for one code block. Main thread only.
// When the highlighter module cannot be loaded, every block comes out in the
// same markup, unstyled, and highlighterStatus() tells why.
Result<std::string> highlightCode(std::string_view code, std::string_view language);

// The same markup made by the library-based module; the reference the
// built-in engine is tested against.
Result<std::string> highlightWithModule(std::string_view code, std::string_view language);

// Starts opening the highlighter module on a helper thread, so that mapping
// its libraries overlaps with parsing; the first highlightCode() call waits
// for it. Only the module is opened there: the highlighter itself is still
// created and used on the main thread. The returned thread is joined when it
// goes out of scope; after the first call it is an empty one.
[[nodiscard]] std::jthread preloadModule();

// Whether the highlighter module is available, loading it if need be; the
// error is meant for a debug line. Main thread only.
Status highlighterStatus();

}  // namespace quirel::highlight
