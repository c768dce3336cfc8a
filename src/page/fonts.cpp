#include "page/fonts.h"

#include <algorithm>
#include <array>
#include <vector>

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
  // The encoded fonts come to about a megabyte: every address is looked up in
  // the original text and the result is written once, instead of rebuilding
  // the whole stylesheet for each font.
  struct match {
    std::size_t at;
    std::size_t length;
    std::size_t uri;
  };
  std::vector<std::string> uris;
  std::vector<match> matches;
  for (const auto& source : fontSources()) {
    std::string name = "assets/fonts/" + std::string(source.file);
    auto font = lookup(name);
    if (!font) {
      log::warn("embedded font not found", {{"file", source.file}});
      continue;
    }
    std::size_t at = stylesheet.find(source.url);
    if (at == std::string_view::npos) continue;
    uris.push_back("data:font/woff;base64," + base64Encode(*font));
    for (; at != std::string_view::npos; at = stylesheet.find(source.url, at + source.url.size()))
      matches.push_back({at, source.url.size(), uris.size() - 1});
  }
  std::sort(matches.begin(), matches.end(),
            [](const match& a, const match& b) { return a.at < b.at; });

  std::size_t size = stylesheet.size();
  for (const auto& m : matches) size += uris[m.uri].size() - m.length;
  std::string text;
  text.reserve(size);
  std::size_t from = 0;
  for (const auto& m : matches) {
    if (m.at < from) continue;  // overlaps an address already replaced
    text.append(stylesheet, from, m.at - from);
    text += uris[m.uri];
    from = m.at + m.length;
  }
  text.append(stylesheet, from);
  return text;
}

}  // namespace quirel::page
