/*
 * Finds the language a Markdown file declares for itself. frontMatterLanguage cuts the front
 * matter off the text, decodedLang reads `lang` from it as TOML, YAML or JSON, and isLanguageTag
 * decides whether the value may be used.
 */
#include "epub/language.h"

#include <yaml-cpp/yaml.h>

#include <toml++/toml.h>
#include <algorithm>
#include <regex>

#include "log/log.h"
#include "markdown/frontmatter.h"
#include "markdown/parse_cost.h"

namespace quirel::epub {

namespace {

// The block's content without its first and last line, the delimiters;
// braced JSON keeps its braces.
std::string_view blockContent(std::string_view block) {
  // A block of nothing but line breaks has no first other character; min then clamps the count to
  // the block's size.
  block.remove_prefix(std::min(block.size(), block.find_first_not_of("\r\n")));
  while (!block.empty() && (block.back() == '\n' || block.back() == '\r')) block.remove_suffix(1);
  const size_t firstEnd = block.find('\n');
  const size_t lastStart = block.rfind('\n');
  if (block.starts_with("{") || firstEnd == std::string_view::npos) return block;
  // For "---\nlang: de\n---" the breaks are at 3 and 12, so this takes 9 characters from 4: "lang:
  // de" and its line break.
  return block.substr(firstEnd + 1, lastStart - firstEnd);
}

std::string decodedLang(std::string_view block) {
  const std::string_view content = blockContent(block);
  const size_t firstLine = block.find_first_not_of("\r\n");
  const std::string_view opening = block.substr(firstLine, block.find('\n', firstLine) - firstLine);
  try {
    if (opening.starts_with("+++") || opening.starts_with("---toml")) {
      const toml::table table = toml::parse(content);
      return std::string(table["lang"].value_or(std::string_view()));
    }
    // YAML reads JSON too.
    const YAML::Node root = YAML::Load(std::string(content));
    if (root.IsMap() && root["lang"] && root["lang"].IsScalar()) {
      // Read as a string, a plain `lang: no` stays "no" and does not become a boolean.
      return root["lang"].as<std::string>();
    }
  } catch (const std::exception&) {
    // The renderer reports a front matter that does not decode.
  }
  return "";
}

}  // namespace

bool isLanguageTag(const std::string& text) {
  static const std::regex tag("([A-Za-z]{2,8}|[xXiI])(-[A-Za-z0-9]{1,8})*");
  return std::regex_match(text, tag);
}

std::string frontMatterLanguage(const std::string& path) {
  auto text = markdown::readDocument(path);
  if (!text) return "";
  const markdown::FrontMatterSplit split = markdown::splitFrontMatter(*text);
  if (split.body.size() >= text->size()) return "";
  // The body is the tail of the text, so the difference in length is the length of the front
  // matter.
  std::string lang =
      decodedLang(std::string_view(*text).substr(0, text->size() - split.body.size()));
  if (lang.empty() || isLanguageTag(lang)) return lang;
  log::warn("lang is not a language tag", {{"file", path}, {"lang", lang}});
  return "";
}

}  // namespace quirel::epub
