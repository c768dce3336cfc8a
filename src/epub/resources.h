#pragma once

#include <vector>

#include "common/error.h"
#include "epub/media.h"

namespace quirel::epub {

// The e-reader stylesheet and the fonts it names, as files of the book:
// "styles/reader.css", "fonts/....woff2".
Result<std::vector<MediaFile>> readerResources();

}  // namespace quirel::epub
