/*
 * Passes the block to the built-in engine and returns its markup.
 */
#include "highlight/highlight.h"

#include "highlight/engine.h"

namespace quirel::highlight {

Result<std::string> highlightCode(std::string_view code, std::string_view language) {
  return highlightWithEngine(code, language);
}

}  // namespace quirel::highlight
