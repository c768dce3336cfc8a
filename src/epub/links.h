#pragma once

#include <string_view>

#include "epub/chapter.h"

namespace quirel::epub {

// Whether a link written in chapter `ownFile` can be followed inside the
// e-book: a web address or other address with a scheme, or a chapter file
// of the book (with an id it holds, when the link names one).
bool linkResolves(std::string_view href, std::string_view ownFile, const BookIds& ids);

}  // namespace quirel::epub
