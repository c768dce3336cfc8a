/*
 * Lays a document's front matter over the caller's settings and picks the title its page goes by.
 * withFrontMatter works on a copy, so the caller's Config stays as it was and can serve the next
 * document. A bad value ends in a log warning, not in an error, so the page is still rendered.
 */
#include "render/page_settings.h"

#include <algorithm>

#include "common/path.h"
#include "log/log.h"
#include "log/quote.h"

namespace quirel::render {

namespace {

// A word of the front matter over the settings' value: kept when it parses,
// warned about, naming the file, when it does not.
void applyWord(std::string_view key, const std::string& written, auto parse, auto& field,
               std::string_view file) {
  // An empty word counts as not written: the settings' value stays, without a warning.
  if (written.empty()) return;
  if (auto parsed = parse(written)) {
    field = std::move(*parsed);
  } else {
    log::warn(std::string(key) + " in the front matter: " + parsed.error().message,
              {{"file", std::string(file)}});
  }
}

}  // namespace

Config withFrontMatter(const Config& config, const FrontMatter& frontMatter,
                       std::string_view file) {
  Config page = config;
  applyWord("page_break", frontMatter.PageBreak, settings::parsePageBreak, page.PageBreak, file);
  applyWord("paper", frontMatter.Paper, settings::parsePaper, page.Paper, file);
  applyWord("color_scheme", frontMatter.ColorScheme, settings::parseColorScheme, page.ColorScheme,
            file);
  applyWord("lang", frontMatter.Lang, settings::parseLang, page.Lang, file);
  // A relative path is joined to the document's folder: x.css written in docs/a.md becomes a path
  // under docs.
  for (const std::string& style : frontMatter.StyleAdd)
    page.StyleAdd.push_back(path::isAbsolute(style) ? style
                                                    : path::join(path::dirName(file), style));
  for (const auto& [name, word] : frontMatter.Labels) {
    if (settings::isLabelName(name)) {
      // insert_or_assign lets the document's word win over one the settings already hold; a plain
      // insert would keep the old one.
      page.Labels.insert_or_assign(name, word);
      continue;
    }
    std::string message = "labels in the front matter: no word is called " + log::quote(name);
    if (auto near = settings::nearestLabelName(name))
      message += "; did you mean " + log::quote(*near) + "?";
    log::warn(message, {{"file", std::string(file)}});
  }
  return page;
}

std::string pageTitle(const FrontMatter& frontMatter, const std::vector<HeadingAnchor>& headings) {
  if (!frontMatter.Title.empty()) return frontMatter.Title;
  // Works from the heading records alone, so it can still run once renderSection has cleared their
  // node pointers.
  auto first = std::ranges::find_if(
      headings, [](const HeadingAnchor& h) { return h.level == 1 && h.listed && !h.empty; });
  return first == headings.end() ? std::string() : first->text;
}

}  // namespace quirel::render
