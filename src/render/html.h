#pragma once

#include <string>

#include "images/images.h"
#include "markdown/node.h"

namespace quirel::render {

// Renders a node and everything below it to HTML. Never fails; problems are
// logged and a fallback is written. Section numbers below 1 count as 0.
std::string generateHTML(const markdown::Node& node, const images::EncodedImages& images,
                         int section);

}  // namespace quirel::render
