#pragma once

#include <string>
#include <string_view>

namespace quirel::format {

// Keeps a fragment that holds the writer's own HTML inside its place in the
// page: elements it leaves open are closed at its end, and end tags that
// close nothing opened in it are dropped (a stray "</div>" would otherwise
// end the page's content area early). Elements whose end tag HTML lets one
// leave out (p, li, td, ...) and void elements are left as written.
std::string balance(std::string_view html);

}  // namespace quirel::format
