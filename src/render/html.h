#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "images/images.h"
#include "markdown/node.h"
#include "render/headings.h"
#include "settings/config.h"

namespace quirel::render {

// The document's title: its first level-1 heading standing in the document
// itself, not in a quote, a list or speaker notes; null without one.
const markdown::Node* documentTitle(const markdown::Node& root);

// Renders a node and everything below it to HTML, as a page of its own.
// Never fails; problems are logged and a fallback is written. Section
// numbers below 1 count as 0.
std::string generateHTML(const Config& config, const markdown::Node& node,
                         const images::EncodedImages& images, int section);

// The same on a page that may hold more: the heading ids are claimed on
// `page`, and every heading written is appended to `headings`, in order.
// `metadata` (the front matter's block) follows the document's title, a
// level-1 heading of the document itself, so the title stays on top; without
// one it opens the body.
std::string generateHTML(const Config& config, const markdown::Node& node,
                         const images::EncodedImages& images, int section, PageIds& page,
                         std::vector<HeadingAnchor>& headings, std::string_view metadata = {});

}  // namespace quirel::render
