#pragma once

#include <string>
#include <string_view>

#include "common/html_text.h"
#include "common/utf8.h"

// Small text helpers shared by the renderer's files; the escapers are
// common to every writer of markup.
namespace quirel::render {

using utf8::trimSpace;

}  // namespace quirel::render
