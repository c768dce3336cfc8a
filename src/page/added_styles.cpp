/*
 * Turns the look settings into CSS: one :root rule of custom properties, and the joined text of
 * the extra stylesheets. The two functions work independently, and each gives an empty string when
 * nothing is set.
 */
#include "page/added_styles.h"

#include "common/file.h"
#include "log/log.h"

namespace quirel::page {

std::string lookRule(const Config& config) {
  std::string properties;
  auto add = [&](std::string_view name, const std::string& value) {
    if (!value.empty()) properties.append(name).append(":").append(value).append(";");
  };
  add("--accent", config.AccentColor);
  add("--font-body", config.FontBody);
  add("--font-heading", config.FontHeading);
  if (properties.empty()) return {};
  // Drops the last semicolon; the check above ensures there is one.
  properties.pop_back();
  return ":root{" + properties + "}";
}

std::string addedStyles(const Config& config) {
  std::string styles;
  for (const std::string& file : config.StyleAdd) {
    auto text = readFile(file);
    if (!text) {
      log::warn("added stylesheet not found", {{"path", file}, {"err", text.error()}});
      // The remaining stylesheets are still added.
      continue;
    }
    // Each file starts on a line of its own, to be found in the page's source.
    if (!styles.empty()) styles += "\n";
    styles += *text;
  }
  return styles;
}

}  // namespace quirel::page
