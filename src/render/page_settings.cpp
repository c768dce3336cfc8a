#include "render/page_settings.h"

#include <algorithm>

#include "log/log.h"
#include "log/quote.h"

namespace quirel::render {

Config withFrontMatter(const Config& config, const FrontMatter& frontMatter,
                       std::string_view file) {
  Config page = config;
  if (!frontMatter.PageBreak.empty()) {
    if (auto pageBreak = settings::parsePageBreak(frontMatter.PageBreak)) {
      page.PageBreak = *pageBreak;
    } else {
      log::warn("page_break in the front matter: " + pageBreak.error().message,
                {{"file", std::string(file)}});
    }
  }
  if (!frontMatter.Paper.empty()) {
    if (auto paper = settings::parsePaper(frontMatter.Paper)) {
      page.Paper = std::move(*paper);
    } else {
      log::warn("paper in the front matter: " + paper.error().message,
                {{"file", std::string(file)}});
    }
  }
  if (!frontMatter.Lang.empty()) {
    if (auto lang = settings::parseLang(frontMatter.Lang)) {
      page.Lang = std::move(*lang);
    } else {
      log::warn("lang in the front matter: " + lang.error().message, {{"file", std::string(file)}});
    }
  }
  for (const auto& [name, word] : frontMatter.Labels) {
    if (settings::isLabelName(name)) {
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
  auto first = std::ranges::find_if(
      headings, [](const HeadingAnchor& h) { return h.level == 1 && h.listed && !h.empty; });
  return first == headings.end() ? std::string() : first->text;
}

}  // namespace quirel::render
