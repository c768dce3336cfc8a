#include "styles.h"

#include <QColor>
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
  const QRgb normalText = QColor(theme.textColor(Theme::Normal)).rgb();
  const QRgb background = QColor(theme.editorColor(Theme::BackgroundColor)).rgb();
  std::vector<std::string> declarations;
  if (format.hasTextColor(theme)) {
    const QRgb color = format.textColor(theme).rgb();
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
