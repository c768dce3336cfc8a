/*
 * Writes a theme's colours and formats as style declarations. codeTheme chooses the theme,
 * blockStyle describes the normal text on its background, and formatStyle states only what a
 * format adds to or changes from that. A format's text colour first goes through readableOn,
 * against the background it will stand on; the normal text's colour is written just as the theme
 * has it.
 */
#include "styles.h"

#include <QColor>
#include <algorithm>
#include <cmath>
#include <vector>

#include "repository.h"

namespace quirel::highlight::module {
namespace {

using KSyntaxHighlighting::Theme;

std::string hexColor(QRgb rgb) {
  return QColor(rgb).name(QColor::HexRgb).toStdString();
}

std::string joinDeclarations(const std::vector<std::string>& declarations) {
  std::string joined;
  for (const std::string& declaration : declarations) {
    if (!joined.empty()) joined += "; ";
    joined += declaration;
  }
  return joined;
}

// Undoes the sRGB curve for one channel of 0 to 255, giving linear light from 0 to 1; the
// luminance weights only hold for linear values.
double channelLuminance(int channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb rgb) {
  return 0.2126 * channelLuminance(qRed(rgb)) + 0.7152 * channelLuminance(qGreen(rgb)) +
         0.0722 * channelLuminance(qBlue(rgb));
}

// The order of the arguments does not matter. Black on white gives 1.05 / 0.05 = 21, and equal
// colours give 1.
double contrast(QRgb a, QRgb b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Code is read at every size, down to a phone's: each colour is darkened (or
// lightened, on a dark background) until it has the contrast that small text
// needs, 4.5 to 1, keeping its hue.
QRgb readableOn(QRgb color, QRgb background) {
  constexpr double kSmallTextContrast = 4.5;
  const bool darken = luminance(background) > 0.5;
  QColor adjusted(color);
  // Forty steps of 5 percent change the brightness about sevenfold at most. The cap also ends the
  // loop for pure black on a dark background, which lighter() leaves black because it multiplies
  // the brightness.
  for (int step = 0; step < 40 && contrast(adjusted.rgb(), background) < kSmallTextContrast;
       ++step) {
    adjusted = darken ? adjusted.darker(105) : adjusted.lighter(105);
  }
  return adjusted.rgb();
}

}  // namespace

Theme codeTheme() {
  Theme theme = repository().theme(QStringLiteral("GitHub Light"));
  if (!theme.isValid())
    theme = repository().defaultTheme(KSyntaxHighlighting::Repository::LightTheme);
  return theme;
}

std::string blockStyle(const Theme& theme) {
  return joinDeclarations(
      {"color: " + hexColor(theme.textColor(Theme::Normal)),
       "background-color: " + hexColor(theme.editorColor(Theme::BackgroundColor))});
}

std::string formatStyle(const KSyntaxHighlighting::Format& format, const Theme& theme) {
  // Going through QColor makes the alpha byte opaque, as rgb() does for the format's colours
  // below, so the comparisons depend on red, green and blue alone.
  const QRgb normalText = QColor(theme.textColor(Theme::Normal)).rgb();
  const QRgb background = QColor(theme.editorColor(Theme::BackgroundColor)).rgb();
  std::vector<std::string> declarations;
  if (format.hasTextColor(theme)) {
    const QRgb behind =
        format.hasBackgroundColor(theme) ? format.backgroundColor(theme).rgb() : background;
    const QRgb color = readableOn(format.textColor(theme).rgb(), behind);
    // Compared after the adjustment: a colour that readableOn has moved onto the normal text's
    // colour needs no declaration.
    if (color != normalText) declarations.push_back("color: " + hexColor(color));
  }
  if (format.hasBackgroundColor(theme)) {
    const QRgb color = format.backgroundColor(theme).rgb();
    if (color != background) declarations.push_back("background-color: " + hexColor(color));
  }
  if (format.isBold(theme) && !theme.isBold(Theme::Normal)) {
    declarations.push_back("font-weight: bold");
  }
  if (format.isItalic(theme) && !theme.isItalic(Theme::Normal)) {
    declarations.push_back("font-style: italic");
  }
  if (format.isUnderline(theme) && !theme.isUnderline(Theme::Normal)) {
    declarations.push_back("text-decoration: underline");
  }
  return joinDeclarations(declarations);
}

}  // namespace quirel::highlight::module
