#pragma once

#include <string>
#include <string_view>
#include <vector>

// The warnings of the run that made a served page, shown on top of it until
// the reader dismisses them. Only the preview adds it: a written page never
// carries it.
namespace quirel::serve {

// A script that shows the lines in a small banner at the top of the page;
// empty when there are none. Dismissed, the same lines stay hidden on the
// tab's later reloads of the page at `urlPath`.
std::string warningsBanner(const std::vector<std::string>& warnings, std::string_view urlPath);

}  // namespace quirel::serve
