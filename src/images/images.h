#pragma once

#include <string>
#include <unordered_map>

#include "common/error.h"
#include "markdown/node.h"

namespace quirel::images {

// Image reference exactly as written in the document -> its data URI.
using EncodedImages = std::unordered_map<std::string, std::string>;

// Locates, downloads and encodes every image of the tree concurrently and
// waits for all of them. Never fails: a failed image is logged and left out,
// with the document's line it is on (the tree's text starts on `firstLine`,
// after a front matter).
EncodedImages preEncodeImages(const markdown::Node& root, const std::string& documentPath,
                              int firstLine = 1);

}  // namespace quirel::images
