#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "page/html_context.h"

// The scanners that follow template text through script and style code, so
// that an inserted value is escaped for the literal, comment or code it lands in.
namespace quirel::page {

// Advances a JavaScript context over text[i] (and sometimes text[i + 1]),
// appending what it took to out; returns how many bytes it took. Comments are
// written only when keepComments.
std::size_t stepJs(HtmlContext& c, std::string_view text, std::size_t i, bool keepComments,
                   std::string& out);

// The same for a style sheet; CSS comments are kept.
std::size_t stepCss(HtmlContext& c, std::string_view text, std::size_t i, std::string& out);

}  // namespace quirel::page
