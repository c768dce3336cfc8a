#pragma once

#include <string>
#include <string_view>

#include "common/error.h"

namespace quirel::pdf {

inline constexpr std::string_view kNoBrowserMessage =
    "PDF output needs Chromium or Chrome; install the chromium package or set browser_path";

// The browser to print with: the configured path when one is set (a bare
// name is looked up on the search path), else the first of the known
// Chromium and Chrome names found on the search path (a PATH-style list).
Result<std::string> findBrowser(std::string_view configured, std::string_view searchPath);

}  // namespace quirel::pdf
