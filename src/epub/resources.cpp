/*
 * Copies the built-in stylesheet and fonts into entries of the book, the stylesheet first and then
 * the fonts in the order of kFonts.
 */
#include "epub/resources.h"

#include <array>
#include <string_view>

#include "page/builtin_files.h"

namespace quirel::epub {

namespace {

// The faces the stylesheet declares, by their built-in file names.
constexpr std::array<std::string_view, 6> kFonts = {
    "CrimsonPro-Regular.woff2", "CrimsonPro-Italic.woff2", "OpenSans-Regular.woff2",
    "OpenSans-Italic.woff2",    "OpenSans-Bold.woff2",     "OpenSans-BoldItalic.woff2",
};

}  // namespace

Result<std::vector<MediaFile>> readerResources() {
  std::vector<MediaFile> files;
  Result<std::string_view> style = page::readBuiltin("assets/styles/epub.css");
  if (!style) return std::unexpected(style.error());
  files.push_back({"styles/reader.css", "text/css", std::string(*style)});
  for (std::string_view font : kFonts) {
    Result<std::string_view> bytes = page::readBuiltin("assets/fonts/" + std::string(font));
    // One failed read gives up the whole list, so a caller never gets the stylesheet with some
    // fonts missing.
    if (!bytes) return std::unexpected(bytes.error());
    // "CrimsonPro-Italic.woff2" is read from "assets/fonts/" and stored as
    // "fonts/CrimsonPro-Italic.woff2".
    files.push_back({"fonts/" + std::string(font), "font/woff2", std::string(*bytes)});
  }
  return files;
}

}  // namespace quirel::epub
