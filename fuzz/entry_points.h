#pragma once

// The bodies of the fuzz targets. Each takes raw bytes exactly as the fuzzer
// hands them over, so that a saved crashing input replays through the same
// code in the regression tests. Results are thrown away: what matters is that
// no input crashes, hangs, leaks or trips a sanitizer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format/format.h"
#include "highlight/highlight.h"
#include "images/images.h"
#include "images/mime.h"
#include "images/url.h"
#include "markdown/frontmatter.h"
#include "markdown/parse.h"
#include "page/template.h"
#include "page/value.h"
#include "render/footnotes.h"
#include "render/html.h"
#include "render/toc.h"
#include "settings/config.h"
#include "settings/decode.h"
#include "settings/values.h"

namespace quirel::fuzz {

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Splits off the first byte as a selector; an empty input selects 0.
inline std::uint8_t takeSelector(std::string_view& text) {
  if (text.empty()) return 0;
  const auto selector = static_cast<std::uint8_t>(text.front());
  text.remove_prefix(1);
  return selector;
}

// Markdown to the page body: the tree, its HTML, table of contents and footnotes.
inline void markdownToBody(const std::uint8_t* data, std::size_t size) {
  std::string_view text = asText(data, size);
  const std::uint8_t selector = takeSelector(text);
  const auto syntax = (selector & 1) ? markdown::Syntax::WithFootnotes : markdown::Syntax::Common;
  const int section = (selector >> 1) % 4;
  const auto root = markdown::parse(text, syntax);
  const images::EncodedImages noImages;
  const std::string body = render::generateHTML(config, *root, noImages, section);
  const std::string toc = render::generateToC(*root);
  const std::string notes = render::generateFootnotes(config, *root, section);
  static_cast<void>(body.size() + toc.size() + notes.size());
}

inline void frontMatter(const std::uint8_t* data, std::size_t size) {
  const auto split = markdown::splitFrontMatter(asText(data, size));
  static_cast<void>(split.frontMatter.empty());
  if (split.frontMatter.Sections) static_cast<void>(formatSections(*split.frontMatter.Sections));
}

// Every settings format, then the lenient decoding into the settings record.
inline void settingsFile(const std::uint8_t* data, std::size_t size) {
  static constexpr settings::Format formats[] = {
      settings::Format::Yaml, settings::Format::Json,       settings::Format::Toml,
      settings::Format::Ini,  settings::Format::Properties, settings::Format::Dotenv,
      settings::Format::Hcl};
  std::string_view text = asText(data, size);
  const std::uint8_t selector = takeSelector(text);
  const auto format = formats[selector % std::size(formats)];
  const auto values = settings::parseSettings(format, text);
  if (!values) return;
  const settings::Values defaults{{"loglevel", settings::Value::of(std::string("info"))},
                                  {"embedfonts", settings::Value::of(true)}};
  Config into;
  static_cast<void>(settings::decode(*values, defaults, into));
}

// Template text, then the data it runs with: the input is split at the first
// NUL byte; the part after it becomes a record of texts, lists and booleans.
inline void templateText(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = asText(data, size);
  const std::size_t cut = text.find('\0');
  const std::string_view source = text.substr(0, cut);
  const std::string_view rest = cut == std::string_view::npos ? "" : text.substr(cut + 1);

  // Field names and values come from the rest, one per line: "name=value"
  // gives a text, "name" alone a boolean, "name[]=a,b" a list of texts.
  page::Value root;
  root.kind = page::ValueKind::record;
  std::size_t start = 0;
  while (start < rest.size()) {
    std::size_t end = rest.find('\n', start);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view line = rest.substr(start, end - start);
    start = end + 1;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      root.add(line, page::Value::ofBool(line.size() % 2 == 0));
      continue;
    }
    std::string_view name = line.substr(0, equals);
    const std::string_view content = line.substr(equals + 1);
    if (name.ends_with("[]")) {
      name.remove_suffix(2);
      page::Value list;
      list.kind = page::ValueKind::list;
      std::size_t from = 0;
      while (from <= content.size()) {
        std::size_t comma = content.find(',', from);
        if (comma == std::string_view::npos) comma = content.size();
        list.members.push_back(page::Value::ofText(content.substr(from, comma - from)));
        from = comma + 1;
      }
      root.add(name, std::move(list));
    } else {
      const auto kind = name.starts_with("html") ? page::ValueKind::html : page::ValueKind::text;
      root.add(name, page::Value::ofText(content, kind));
    }
  }
  // The record also reaches templates under a nested name, for "with" and "$" paths.
  page::Value outer = root;
  outer.add("Page", root);

  page::TemplateSet set;
  if (!page::parseTemplates(set, "fuzz", source)) return;
  for (const auto& [name, unused] : set.templates) {
    static_cast<void>(unused);
    static_cast<void>(page::executeTemplate(set, name, outer));
  }
}

inline void formatHTML(const std::uint8_t* data, std::size_t size) {
  static_cast<void>(format::format(asText(data, size)));
}

inline void imageReference(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = asText(data, size);
  const auto reference = images::parseUrlReference(text);
  static_cast<void>(images::quotedText(text));
  const std::string extension = images::lowerExtension(reference ? reference->path : text);
  static_cast<void>(images::mimeTypeForExtension(extension));
  static_cast<void>(images::mimeTypeForExtension(text));
}

// Code in a language: the first line names the language the way a code
// fence does (a definition name, an alias or a file extension), the rest is
// the code, highlighted by the built-in engine.
inline void codeInLanguage(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = asText(data, size);
  const std::size_t newline = text.find('\n');
  const std::string_view language = text.substr(0, newline);
  const std::string_view code =
      newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
  static_cast<void>(highlight::highlightCode(code, language));
}

}  // namespace quirel::fuzz
