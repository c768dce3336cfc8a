/*
 * Checks the values that shape a page's look and returns either the text or scheme to use or an
 * error quoting the input. Each parser trims first and treats blank as the default. The colour and
 * font parsers then go by the characters allowed instead of parsing CSS, so a value that passes
 * has the right form but need not mean anything to a browser.
 */
#include "settings/look.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "common/ascii.h"

namespace quirel::settings {
namespace {

constexpr std::array<std::string_view, 10> kColorFunctions = {
    "rgb", "rgba", "hsl", "hsla", "hwb", "lab", "lch", "oklab", "oklch", "color"};

constexpr std::array<std::string_view, 9> kGenericFamilies = {
    "serif",     "sans-serif", "monospace",     "cursive",     "fantasy",
    "system-ui", "ui-serif",   "ui-sans-serif", "ui-monospace"};

std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

// The ctype functions need a value that fits unsigned char, so a char that may be negative is
// converted first.
bool all(std::string_view text, auto predicate) {
  return std::all_of(text.begin(), text.end(),
                     [&](char c) { return predicate(static_cast<unsigned char>(c)); });
}

bool isHexColor(std::string_view text) {
  if (!text.starts_with('#')) return false;
  text.remove_prefix(1);
  const std::size_t n = text.size();
  return (n == 3 || n == 4 || n == 6 || n == 8) &&
         all(text, [](int c) { return std::isxdigit(c); });
}

// A colour function's arguments hold numbers, units, percentages, "none",
// the separators "," and "/", and for color() a colour space's name.
bool isColorFunction(std::string_view text) {
  const std::size_t open = text.find('(');
  if (open == std::string_view::npos || !text.ends_with(')')) return false;
  const std::string_view name = text.substr(0, open);
  if (std::find(kColorFunctions.begin(), kColorFunctions.end(), name) == kColorFunctions.end())
    return false;
  // Drops the name and both parentheses: in "rgb(1 2 3)" open is 3 and the size 10, so the 5
  // characters from index 4 remain, "1 2 3".
  const std::string_view arguments = text.substr(open + 1, text.size() - open - 2);
  // Parentheses are not in this set, so a nested call such as calc() is refused.
  return all(arguments, [](int c) {
    return std::isalnum(c) || c == ' ' || c == '.' || c == ',' || c == '%' || c == '/' ||
           c == '-' || c == '+';
  });
}

}  // namespace

Result<ColorScheme> parseColorScheme(std::string_view text) {
  const std::string word = asciiLowered(trim(text));
  if (word.empty() || word == "auto") return ColorScheme::Auto;
  if (word == "light") return ColorScheme::Light;
  if (word == "dark") return ColorScheme::Dark;
  return fail("cannot use \"" + std::string(text) +
              "\" as a colour scheme; use auto, light or dark");
}

std::string_view colorSchemeContent(ColorScheme scheme) {
  switch (scheme) {
    case ColorScheme::Light:
      return "light";
    case ColorScheme::Dark:
      return "dark";
    case ColorScheme::Auto:
      break;
  }
  return "light dark";
}

Result<std::string> parseColor(std::string_view text) {
  const std::string_view color = trim(text);
  if (color.empty()) return std::string();
  // A word made of letters alone counts as a name; it is not looked up in a list.
  const bool named = !color.empty() && all(color, [](int c) { return std::isalpha(c); });
  if (isHexColor(color) || isColorFunction(color) || named) return std::string(color);
  return fail("\"" + std::string(text) +
              "\" is not a CSS colour; write it as #2a6f97, rgb(42 111 151) or a name such as "
              "teal");
}

Result<std::string> parseFontFamily(std::string_view text) {
  std::string_view family = trim(text);
  if (family.empty()) return std::string();
  // The length test keeps a lone quote from serving as both ends of a pair.
  if (family.size() >= 2 && (family.front() == '"' || family.front() == '\'') &&
      family.back() == family.front())
    family = trim(family.substr(1, family.size() - 2));
  // Runs after the quotes are gone, so a quoted serif also comes back bare; left in quotes, CSS
  // would take it for a font of that name.
  if (std::find(kGenericFamilies.begin(), kGenericFamilies.end(), family) != kGenericFamilies.end())
    return std::string(family);
  // Bytes from 0x80 up admit names in UTF-8. The empty test refuses a pair of quotes with nothing
  // between them, which is not the same as blank input.
  const bool plain = !family.empty() && all(family, [](int c) {
    return std::isalnum(c) || c == ' ' || c == '-' || c == '_' || c == '.' || c >= 0x80;
  });
  if (!plain)
    return fail("\"" + std::string(text) +
                "\" is not a font name; give a family such as Open Sans, Crimson Pro, Georgia "
                "or serif");
  return "\"" + std::string(family) + "\"";
}

std::vector<std::string> splitFileList(std::string_view text) {
  std::vector<std::string> files;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    // With no comma left the count is npos, so substr takes the rest. "a.css, ,b.css" gives a.css
    // and b.css.
    const std::string_view entry = trim(text.substr(0, comma));
    if (!entry.empty()) files.emplace_back(entry);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return files;
}

}  // namespace quirel::settings
