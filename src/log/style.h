#pragma once

#include <string>
#include <string_view>

// Terminal styling of log lines: which escape sequences a terminal
// understands, and how a 256-colour palette index is shown on it.
namespace quirel::log {

enum class Palette {
  None,      // not a terminal, or NO_COLOR: plain text
  Basic,     // 16 colours
  Extended,  // the 256-colour palette
};

struct Style {
  int colour = -1;  // 256-colour palette index, -1 for the terminal's own
  bool bold = false;
  bool faint = false;
};

// The palette of standard error from the process environment.
Palette detectPalette();

// The palette for a stream: whether it is a terminal, and the values of
// NO_COLOR, TERM and COLORTERM (nullptr when unset).
Palette choosePalette(bool isTerminal, const char* noColor, const char* term,
                      const char* colorTerm);

// The nearest of the 16 basic colours (0-15) to a 256-colour palette index.
int nearestBasicColour(int index);

// Appends text wrapped in the escape sequences of the style; the text alone
// when the palette is None or the style is empty.
void appendStyled(std::string& out, std::string_view text, const Style& style, Palette palette);

}  // namespace quirel::log
