#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/error.h"

namespace quirel::render {

// Turns code and a language name into highlighted HTML, or an error.
using Highlighter =
    std::function<Result<std::string>(std::string_view code, std::string_view lang)>;

// A fenced or indented code block: highlighted when the highlighter succeeds,
// otherwise logged and written as a plain, escaped pre/code element.
std::string renderCodeBlock(std::string_view info, std::string_view literal,
                            const Highlighter& highlight);

}  // namespace quirel::render
