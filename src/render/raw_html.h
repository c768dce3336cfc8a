#pragma once

#include <string>
#include <string_view>

// The writer's own HTML and addresses, made safe to place in a page.
namespace quirel::render {

// Appends raw HTML as written, except that the start and end tags of the
// elements that would swallow or take over the rest of the page (title,
// textarea, style, xmp, iframe, noembed, noframes, script, plaintext) are
// written as text.
void appendFilteredHtml(std::string& out, std::string_view html);

// An address for an href or src attribute: bytes that may not stand in an
// address are percent-encoded (an existing "%" escape stays), and "&", "'"
// and '"' are written as references.
std::string escapeHref(std::string_view url);

}  // namespace quirel::render
