#include "page/fonts.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <vector>

#include "common/base64.h"
#include "log/log.h"
#include "page/builtin_files.h"
#include "page/concat.h"
#include "page/css_scan.h"

namespace quirel::page {
namespace {

// A face as its font package publishes it: files named
// "<prefix>-<script>-<weight>-<style>.woff2", one per script, and
// "<prefix>-all-<weight>-<style>.woff" holding the whole font.
struct PackagedFace {
  std::string_view package;  // name@version
  std::string_view prefix;
  std::string_view weight;
  std::string_view style;
  std::string_view file;  // the built-in font, under "assets/fonts/"
};

constexpr std::string_view kPackageFiles = "https://cdn.jsdelivr.net/npm/@fontsource/";

constexpr std::array<std::string_view, 8> kOpenSansScripts = {
    "cyrillic-ext", "cyrillic", "greek-ext", "greek", "hebrew", "vietnamese", "latin-ext", "latin"};
constexpr std::array<std::string_view, 3> kCrimsonProScripts = {"vietnamese", "latin-ext", "latin"};

constexpr std::array<PackagedFace, 6> kFaces = {{
    {"open-sans@4.5.14", "open-sans", "400", "normal", "OpenSans-Regular.woff2"},
    {"open-sans@4.5.14", "open-sans", "400", "italic", "OpenSans-Italic.woff2"},
    {"open-sans@4.5.14", "open-sans", "700", "normal", "OpenSans-Bold.woff2"},
    {"open-sans@4.5.14", "open-sans", "700", "italic", "OpenSans-BoldItalic.woff2"},
    {"crimson-pro@4.5.11", "crimson-pro", "400", "normal", "CrimsonPro-Regular.woff2"},
    {"crimson-pro@4.5.11", "crimson-pro", "400", "italic", "CrimsonPro-Italic.woff2"},
}};

std::string packageFile(const PackagedFace& face, std::string_view script,
                        std::string_view extension) {
  std::string url(kPackageFiles);
  url.append(face.package).append("/files/").append(face.prefix).append("-").append(script);
  url.append("-").append(face.weight).append("-").append(face.style).append(extension);
  return url;
}

std::vector<FontSource> makeFontSources() {
  std::vector<FontSource> sources;
  for (const auto& face : kFaces) {
    sources.push_back({packageFile(face, "all", ".woff"), face.file});
    std::span<const std::string_view> scripts = kOpenSansScripts;
    if (face.prefix == "crimson-pro") scripts = kCrimsonProScripts;
    for (auto script : scripts) sources.push_back({packageFile(face, script, ".woff2"), face.file});
  }
  return sources;
}

// The built-in font of the first fontSources URL in the rule's body.
std::optional<std::string_view> fontOfRule(std::string_view body) {
  std::optional<std::string_view> file;
  std::size_t first = std::string_view::npos;
  for (const auto& source : fontSources()) {
    std::size_t at = body.find(source.url);
    if (at < first) {
      first = at;
      file = source.file;
    }
  }
  return file;
}

// The Base64 text of each font's data URI, found once per stylesheet; a
// missing font is logged once and stays missing. A lookup of the built-in
// tree gives the text encoded when the program was built; any other lookup
// gives the font's bytes, encoded here.
class FontData {
 public:
  FontData(const FileLookup& lookup, bool encoded) : lookup_(lookup), encoded_(encoded) {}

  std::optional<std::string_view> base64(std::string_view file) {
    auto known = texts_.find(file);
    if (known != texts_.end()) return known->second;
    auto font = lookup_(concat("assets/fonts/", file, encoded_ ? ".b64" : ""));
    if (!font) log::warn("embedded font not found", {{"file", file}});
    std::optional<std::string_view> text;
    if (font) text = encoded_ ? *font : std::string_view(owned_.emplace_back(base64Encode(*font)));
    texts_.emplace(file, text);
    return text;
  }

 private:
  const FileLookup& lookup_;
  bool encoded_;
  std::map<std::string_view, std::optional<std::string_view>> texts_;
  std::deque<std::string> owned_;
};

// The rule's descriptors but its sources and unicode range, joined by ";".
std::string keptDescriptors(std::string_view body) {
  std::string kept;
  for (auto declaration : splitDeclarations(body)) {
    std::string name = declarationName(declaration);
    if (name == "src" || name == "unicode-range") continue;
    kept.append(declaration).append(";");
  }
  return kept;
}

}  // namespace

std::span<const FontSource> fontSources() {
  static const std::vector<FontSource> sources = makeFontSources();
  return sources;
}

namespace {

// The stylesheet as the pieces of the page's text, each font's Base64 text
// among them as one piece, so that the text is put together in one copy.
std::string inlineFontsWith(std::string_view stylesheet, const FileLookup& lookup, bool encoded) {
  FontData fonts(lookup, encoded);
  // A face is its font and its other descriptors: the same font under two
  // family names is embedded for each of them.
  std::vector<std::string> embedded;
  std::deque<std::string> keptTexts;
  std::vector<std::string_view> pieces;
  std::size_t from = 0;
  while (auto rule = findBlockRule(stylesheet, "font-face", from)) {
    pieces.push_back(stylesheet.substr(from, rule->begin - from));
    from = rule->end;
    std::string_view whole = stylesheet.substr(rule->begin, rule->end - rule->begin);
    std::string_view body = stylesheet.substr(rule->bodyBegin, rule->bodyEnd - rule->bodyBegin);
    auto file = fontOfRule(body);
    auto base64 = file ? fonts.base64(*file) : std::nullopt;
    if (!base64) {
      pieces.push_back(whole);
      continue;
    }
    const std::string& kept = keptTexts.emplace_back(keptDescriptors(body));
    std::string face = std::string(*file) + "\n" + kept;
    if (std::find(embedded.begin(), embedded.end(), face) != embedded.end()) continue;
    embedded.push_back(std::move(face));
    pieces.insert(pieces.end(), {"@font-face{", kept, "src:url(data:font/woff2;base64,", *base64,
                                 ") format(\"woff2\")}"});
  }
  pieces.push_back(stylesheet.substr(from));
  std::size_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  std::string text;
  text.reserve(size);
  for (std::string_view piece : pieces) text.append(piece);
  return text;
}

}  // namespace

std::string inlineFonts(std::string_view stylesheet) {
  return inlineFontsWith(
      stylesheet,
      [](std::string_view name) -> std::optional<std::string_view> {
        auto bytes = readBuiltin(name);
        if (!bytes) return std::nullopt;
        return *bytes;
      },
      true);
}

std::string inlineFonts(std::string_view stylesheet, const FileLookup& lookup) {
  return inlineFontsWith(stylesheet, lookup, false);
}

}  // namespace quirel::page
