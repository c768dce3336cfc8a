#pragma once

#include <concepts>
#include <string>
#include <string_view>

namespace quirel::page {

// Joins texts, characters and integers into one string, for messages.
inline void appendPart(std::string& s, std::string_view part) {
  s += part;
}
inline void appendPart(std::string& s, char part) {
  s += part;
}
inline void appendPart(std::string& s, std::integral auto part) {
  s += std::to_string(part);
}

template <class... Parts>
std::string concat(const Parts&... parts) {
  std::string s;
  (appendPart(s, parts), ...);
  return s;
}

}  // namespace quirel::page
