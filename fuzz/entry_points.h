#pragma once

// The bodies of the fuzz targets. Each takes raw bytes exactly as the fuzzer
// hands them over, so that a saved crashing input replays through the same
// code in the regression tests. Results are thrown away: what matters is that
// no input crashes, hangs, leaks or trips a sanitizer.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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
#include "serve/live_reload.h"
#include "serve/module/request_screen.h"
#include "serve/site.h"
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
  static_cast<void>(format::format(asText(data, size), format::Layout::Condensed));
  static_cast<void>(format::format(asText(data, size), format::Layout::Expanded));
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

inline size_t occurrences(std::string_view text, std::string_view what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

// What the preview server adds to a page: the page, its path and the lines of
// its warnings, split at NUL bytes. Whatever they hold, the page comes back
// byte for byte around one inserted block, and nothing from the path or the
// warnings ends a script element or opens a tag; the error page likewise
// gains no tag from the file name or message.
inline void servedPage(const std::uint8_t* data, std::size_t size) {
  std::string_view text = asText(data, size);
  const std::uint8_t selector = takeSelector(text);
  const std::size_t first = text.find('\0');
  const std::string_view page = text.substr(0, first);
  const std::string_view rest = first == std::string_view::npos ? "" : text.substr(first + 1);
  const std::size_t second = rest.find('\0');
  const std::string_view urlPath = rest.substr(0, second);
  serve::Preview preview{urlPath, selector, (selector & 1) != 0, {}};
  for (std::string_view lines = second == std::string_view::npos ? "" : rest.substr(second + 1);
       !lines.empty();) {
    const std::size_t end = std::min(lines.find('\n'), lines.size());
    preview.warnings.emplace_back(lines.substr(0, end));
    lines.remove_prefix(std::min(end + 1, lines.size()));
  }

  const std::string served = serve::withLiveReload(std::string(page), preview);
  const std::size_t at = std::min(page.rfind("</body>"), page.size());
  const std::size_t added = served.size() - page.size();
  if (served.size() < page.size() || served.compare(0, at, page.substr(0, at)) != 0 ||
      served.compare(at + added, std::string::npos, page.substr(at)) != 0) {
    std::abort();
  }
  const std::string_view block = std::string_view(served).substr(at, added);
  const size_t scripts = preview.warnings.empty() ? 1 : 2;
  if (occurrences(block, "</script") != scripts || occurrences(block, "<script") != scripts) {
    std::abort();
  }

  const std::string error = serve::errorPage(urlPath, page);
  if (occurrences(error, "<") != occurrences(serve::errorPage("", ""), "<")) std::abort();
}

// A request as the preview server's handlers see it, one field per line:
// method, Host header, path. The screen decides; a page is found only at a
// path the site has, whatever the path holds (no file behind it is ever
// read), and an event stream's first answer is that page's version.
inline void servedRequest(const std::uint8_t* data, std::size_t size) {
  static const serve::Listener listeners[] = {
      {"127.0.0.1", 8080}, {"0.0.0.0", 80}, {"::", 4000}, {"::1", 0}, {"localhost", 8080}};
  static serve::Site site;
  static const bool published = [] {
    serve::publish(
        site, {{"/", "<body>cover</body>", 200, {}}, {"/talk.html", "<body>talk</body>", 200, {}}});
    return true;
  }();
  static_cast<void>(published);

  std::string_view text = asText(data, size);
  const std::uint8_t selector = takeSelector(text);
  std::string_view fields[3];
  for (std::string_view& field : fields) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    field = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  const serve::Listener& listener = listeners[selector % std::size(listeners)];
  const serve::Verdict verdict = serve::screenRequest(listener, fields[0], fields[1]);
  if (verdict == serve::Verdict::Answer && fields[0] != "GET" && fields[0] != "HEAD") std::abort();
  if (verdict != serve::Verdict::Answer) return;

  const std::string path(fields[2]);
  const auto page = serve::findPage(site, path);
  const bool known = path == "/" || path == "/talk.html";
  if ((page != nullptr) != known) std::abort();
  const auto version =
      serve::waitForVersion(site, path, ~std::uint64_t{0}, std::chrono::milliseconds(0));
  if (!version || (*version != 0) != known || (page && page->version != *version)) std::abort();
}

}  // namespace quirel::fuzz
