#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"

// The look of a page that settings may change without a stylesheet: the
// accent colour and the faces of the text and the headings, written into
// the page as CSS custom properties. Values are checked here, so that
// nothing from a settings file can close the rule it is written into.
namespace quirel::settings {

// Light or dark: Auto follows the reader's system and lets the reader
// switch; Light and Dark fix the page's scheme.
enum class ColorScheme { Auto, Light, Dark };

// "auto", "light" or "dark" in any letter case; blank is Auto.
Result<ColorScheme> parseColorScheme(std::string_view text);

// The page's color-scheme meta for the scheme: "light dark" for Auto.
std::string_view colorSchemeContent(ColorScheme scheme);

// A CSS colour: "#rgb", "#rrggbb" (with or without alpha), a colour
// function such as "rgb(20 80 160)" or "oklch(0.5 0.2 250)", or a named
// colour such as "teal"; returned as written, trimmed. Blank gives "":
// the built-in colour.
Result<std::string> parseColor(std::string_view text);

// A font family: one of the built-in faces ("Open Sans", "Crimson Pro"), a
// font installed on the reader's system ("Georgia", "Noto Serif"), or a
// generic family ("serif", "system-ui"). Returned as CSS writes it: quoted,
// unless generic; blank gives "": the built-in face.
Result<std::string> parseFontFamily(std::string_view text);

// The files of a style_add value written as one text: one path, or several
// separated by commas; blanks around each are dropped, empty entries too.
std::vector<std::string> splitFileList(std::string_view text);

}  // namespace quirel::settings
