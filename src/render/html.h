#pragma once

#include <string>
#include <vector>

#include "images/images.h"
#include "markdown/node.h"
#include "render/headings.h"
#include "settings/config.h"

namespace quirel::render {

// Renders a node and everything below it to HTML, as a page of its own.
// Never fails; problems are logged and a fallback is written. Section
// numbers below 1 count as 0.
std::string generateHTML(const Config& config, const markdown::Node& node,
                         const images::EncodedImages& images, int section);

// The same on a page that may hold more: the heading ids are claimed on
// `page`, and every heading written is appended to `headings`, in order.
std::string generateHTML(const Config& config, const markdown::Node& node,
                         const images::EncodedImages& images, int section, PageIds& page,
                         std::vector<HeadingAnchor>& headings);

}  // namespace quirel::render
