/*
 * Decides how much colour a terminal gets and wraps text in matching SGR escape sequences.
 * detectPalette() feeds the process state to choosePalette(), which depends on its arguments
 * alone. The caller passes the resulting Palette to appendStyled(), which maps a 256-colour index
 * down through nearestBasicColour() when only 16 colours are available.
 */
#include "log/style.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <limits>

namespace quirel::log {

namespace {

struct Rgb {
  int r, g, b;
};

// The usual xterm values of the 16 basic colours.
constexpr std::array<Rgb, 16> kBasic = {{
    {0, 0, 0},
    {205, 0, 0},
    {0, 205, 0},
    {205, 205, 0},
    {0, 0, 238},
    {205, 0, 205},
    {0, 205, 205},
    {229, 229, 229},
    {127, 127, 127},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {92, 92, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

Rgb paletteRgb(int index) {
  if (index < 16) return kBasic[static_cast<size_t>(index)];
  if (index < 232) {
    static constexpr int kLevels[] = {0, 95, 135, 175, 215, 255};
    int i = index - 16;
    // Indexes 16 to 231 form a 6x6x6 cube with blue changing fastest: 208 gives i = 192, levels 5,
    // 2 and 0, thus {255, 135, 0}.
    return {kLevels[i / 36], kLevels[(i / 6) % 6], kLevels[i % 6]};
  }
  // The grey ramp runs from 8 at index 232 to 238 at index 255.
  int grey = 8 + (index - 232) * 10;
  return {grey, grey, grey};
}

}  // namespace

Palette choosePalette(bool isTerminal, const char* noColor, const char* term,
                      const char* colorTerm) {
  // Tested first, so neither TERM nor COLORTERM can bring colour back.
  if (!isTerminal || noColor != nullptr) return Palette::None;
  // A string_view must not be built from a null pointer.
  std::string_view termName = term ? term : "";
  if (termName == "dumb") return Palette::None;
  if (colorTerm != nullptr && *colorTerm != '\0') return Palette::Extended;
  if (termName.find("256color") != std::string_view::npos) return Palette::Extended;
  return Palette::Basic;
}

Palette detectPalette() {
  return choosePalette(::isatty(STDERR_FILENO) == 1, std::getenv("NO_COLOR"), std::getenv("TERM"),
                       std::getenv("COLORTERM"));
}

int nearestBasicColour(int index) {
  if (index < 16) return index;
  Rgb want = paletteRgb(index);
  int best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (int i = 0; i < 16; ++i) {
    Rgb have = kBasic[static_cast<size_t>(i)];
    int dr = want.r - have.r, dg = want.g - have.g, db = want.b - have.b;
    int distance = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the lower index on a tie.
    if (distance < bestDistance) best = i, bestDistance = distance;
  }
  return best;
}

void appendStyled(std::string& out, std::string_view text, const Style& style, Palette palette) {
  bool coloured = style.colour >= 0;
  if (palette == Palette::None || (!coloured && !style.bold && !style.faint)) {
    out += text;
    return;
  }
  std::string codes;
  auto add = [&](const std::string& code) {
    if (!codes.empty()) codes += ';';
    codes += code;
  };
  if (style.bold) add("1");
  if (style.faint) add("2");
  if (coloured && palette == Palette::Extended) {
    add("38;5;" + std::to_string(style.colour));
  } else if (coloured) {
    int basic = nearestBasicColour(style.colour);
    // Colours 0-7 use codes 30-37 and 8-15 use 90-97. Palette index 208 is nearest to basic colour
    // 3, so it becomes 33.
    add(std::to_string(basic < 8 ? 30 + basic : 90 + basic - 8));
  }
  out += "\x1b[";
  out += codes;
  out += 'm';
  out += text;
  // Code 0 resets every attribute, including styling that was active before this text.
  out += "\x1b[0m";
}

}  // namespace quirel::log
