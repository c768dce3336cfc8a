#include "page/fonts.h"

#include <array>

#include "common/base64.h"
#include "log/log.h"
#include "page/builtin_files.h"

namespace quirel::page {

std::span<const fontSource> fontSources() {
  static constexpr std::array<fontSource, 6> sources = {{
      {"https://fonts.cdnfonts.com/s/14884/OpenSans-Regular.woff", "OpenSans-Regular.woff"},
      {"https://fonts.cdnfonts.com/s/14884/OpenSans-Italic.woff", "OpenSans-Italic.woff"},
      {"https://fonts.cdnfonts.com/s/14884/OpenSans-Bold.woff", "OpenSans-Bold.woff"},
      {"https://fonts.cdnfonts.com/s/14884/OpenSans-BoldItalic.woff", "OpenSans-BoldItalic.woff"},
      {"https://fonts.cdnfonts.com/s/29946/CrimsonPro[wght].woff", "CrimsonPro-Regular.woff"},
      {"https://fonts.cdnfonts.com/s/29946/CrimsonPro-Italic[wght].woff", "CrimsonPro-Italic.woff"},
  }};
  return sources;
}

std::string inlineFonts(std::string_view stylesheet) {
  return inlineFonts(stylesheet, [](std::string_view name) -> std::optional<std::string_view> {
    auto bytes = readBuiltin(name);
    if (!bytes) return std::nullopt;
    return *bytes;
  });
}

std::string inlineFonts(std::string_view stylesheet, const fileLookup& lookup) {
  std::string text(stylesheet);
  for (const auto& source : fontSources()) {
    std::string name = "assets/fonts/" + std::string(source.file);
    auto font = lookup(name);
    if (!font) {
      log::warn("embedded font not found", {{"file", source.file}});
      continue;
    }
    if (text.find(source.url) == std::string::npos) continue;
    std::string uri = "data:font/woff;base64," + base64Encode(*font);
    std::string replaced;
    replaced.reserve(text.size() + uri.size());
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(source.url, from)) != std::string::npos;
         from = at + source.url.size()) {
      replaced.append(text, from, at - from);
      replaced += uri;
    }
    replaced.append(text, from);
    text = std::move(replaced);
  }
  return text;
}

}  // namespace quirel::page
