#pragma once

#include <string>
#include <string_view>

#include "markdown/callout.h"
#include "markdown/node.h"
#include "settings/config.h"

namespace quirel::render {

// The title a callout shows, in the page's words.
std::string_view calloutTitle(const Config& config, markdown::Callout kind);

// A callout's start tag and title; its content follows, then "</div>".
void appendCalloutStart(std::string& out, const Config& config, const markdown::Node& callout);

}  // namespace quirel::render
