#pragma once

#include <string>
#include <string_view>

namespace quirel {

// The value of a hexadecimal digit in either letter case; -1 for any other
// character.
int hexDigitValue(char c);

// "Field%20Notes.md" as "Field Notes.md"; a "%" without two hex digits
// after it stays as it is.
std::string percentDecoded(std::string_view text);

// The scheme of a URI reference as written ("https", "mailto", "C"): the run
// before the first ":" when it starts with a letter and holds only letters,
// digits, "+", "-" and "."; empty when there is none, as in "notes.md",
// "2024:plans.md" or "./a:b.md".
std::string_view uriScheme(std::string_view reference);

// "https:", "mailto:" and the like lead away from the document's files.
inline bool hasScheme(std::string_view reference) {
  return !uriScheme(reference).empty();
}

}  // namespace quirel
