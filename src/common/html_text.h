#pragma once

#include <string>
#include <string_view>

// Text as HTML, for the places the program writes markup of its own.
namespace quirel {

// "&", "<" and ">" as character references: enough for element content.
std::string escapeText(std::string_view text);
void appendEscapedText(std::string& out, std::string_view text);

// Also '"', for a double-quoted attribute value.
std::string escapeAttribute(std::string_view text);

// Also '"' and "'": code, which is shown as written.
std::string escapeCode(std::string_view text);
void appendEscapedCode(std::string& out, std::string_view text);

}  // namespace quirel
