#pragma once

#include <string>
#include <string_view>

#include "common/utf8.h"

// Small text helpers shared by the renderer's files.
namespace quirel::render {

using utf8::trimSpace;

// Escapes "&", "'", "<", ">" and '"' for code shown as text.
std::string escapeCode(std::string_view text);

// Escapes "&", "<" and ">", enough for element content.
std::string escapeText(std::string_view text);
void appendEscapedText(std::string& out, std::string_view text);

// Escapes "&", "<", ">" and '"' for a double-quoted attribute value.
std::string escapeAttribute(std::string_view text);

}  // namespace quirel::render
