#pragma once

#include <string>

#include "settings/config.h"

namespace quirel::page {

// The rule that gives the accent_color, font_body and font_heading settings
// to the palette's custom properties; empty when none is set.
std::string lookRule(const Config& config);

// The style_add stylesheets joined in their order, each as written. A file
// that cannot be read is left out with the warning "added stylesheet not
// found", naming it.
std::string addedStyles(const Config& config);

}  // namespace quirel::page
