#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a served page gets on top of the page bind or render writes: a script
// that follows the server's change events and reloads in place.
namespace quirel::serve {

// The server's own path for change events; never a page's.
inline constexpr std::string_view kEventsPath = "/_quirel/events";

struct Preview {
  std::string_view urlPath;
  uint64_t version = 0;
  bool failed = false;                // the page is an error page
  std::vector<std::string> warnings;  // shown in a banner on the page
};

// The page with the reload script placed before its closing body tag. The
// script knows the page's path and version, and reloads when the server
// announces another version for that path.
std::string withLiveReload(std::string page, const Preview& preview);

// A page that shows why the document could not be rendered.
std::string errorPage(std::string_view source, std::string_view message);

}  // namespace quirel::serve
