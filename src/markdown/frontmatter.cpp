#include "markdown/frontmatter.h"

#include <algorithm>
#include <array>

#include "log/log.h"
#include "markdown/frontmatter_decode.h"

namespace quirel {

bool FrontMatter::empty() const {
  return Author.empty() && Date.empty() && Description.empty() && Location.empty() &&
         Title.empty() && CollectionTitle.empty() && PageBreak.empty() && Paper.empty() &&
         Lang.empty() && Labels.empty() && StyleAdd.empty() && ColorScheme.empty() &&
         !Sections.has_value();
}

std::string formatSections(const std::vector<Section>& sections) {
  std::string out = "[";
  for (size_t i = 0; i < sections.size(); ++i) {
    if (i > 0) out += ' ';
    out += "{Name:" + sections[i].Name + " Path:" + sections[i].Path + "}";
  }
  out += ']';
  return out;
}

}  // namespace quirel

namespace quirel::markdown {
namespace {

enum class Format { Yaml, Toml, Json, BracedJson };

struct Delimiters {
  std::string_view start;
  std::string_view end;
  Format format;
};

constexpr std::array<Delimiters, 7> kDelimiters = {{
    {"---", "---", Format::Yaml},
    {"---yaml", "---", Format::Yaml},
    {"+++", "+++", Format::Toml},
    {"---toml", "---", Format::Toml},
    {";;;", ";;;", Format::Json},
    {"---json", "---", Format::Json},
    {"{", "}", Format::BracedJson},
}};

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// One line of the text: [begin, end) without its line break, next = the
// start of the following line (text.size() when there is none).
struct Line {
  size_t begin;
  size_t end;
  size_t next;
  bool hasBreak;
};

Line lineAt(std::string_view text, size_t begin) {
  size_t breakAt = text.find('\n', begin);
  if (breakAt == std::string_view::npos) return {begin, text.size(), text.size(), false};
  return {begin, breakAt, breakAt + 1, true};
}

std::string_view lineText(std::string_view text, const Line& line) {
  return trim(text.substr(line.begin, line.end - line.begin));
}

// The number of the line that holds the byte at `offset`, counted from 1.
int lineNumberAt(std::string_view text, size_t offset) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + offset, '\n'));
}

// The text's line for a line of the content [begin, end), 0 when unknown.
// A decoder that ran out of content names the line after it: the content's
// last line is the one that left something open.
int errorLine(std::string_view text, size_t begin, size_t end, int within) {
  if (within <= 0) return 0;
  const int first = lineNumberAt(text, begin);
  const int last = lineNumberAt(text, end > begin && text[end - 1] == '\n' ? end - 1 : end);
  return std::min(first + within - 1, last);
}

DecodeStatus decode(Format format, std::string_view content, FrontMatter& record) {
  switch (format) {
    case Format::Yaml:
      return decodeYamlFrontMatter(content, record);
    case Format::Toml:
      return decodeTomlFrontMatter(content, record);
    case Format::Json:
    case Format::BracedJson:
      return decodeJsonFrontMatter(content, record);
  }
  return {};
}

}  // namespace

FrontMatterSplit splitFrontMatter(std::string_view text) {
  FrontMatterSplit split;
  split.body = std::string(text);

  size_t position = 0;
  Line start = lineAt(text, position);
  while (start.hasBreak && lineText(text, start).empty()) start = lineAt(text, start.next);
  // A start line must be followed by a line break: a lone "---" is text.
  if (!start.hasBreak) return split;

  const Delimiters* delimiters = nullptr;
  for (const Delimiters& candidate : kDelimiters) {
    if (lineText(text, start) == candidate.start) delimiters = &candidate;
  }
  if (!delimiters) return split;

  for (Line line = lineAt(text, start.next);; line = lineAt(text, line.next)) {
    if (lineText(text, line) == delimiters->end) {
      size_t contentBegin = start.next;
      size_t contentEnd = line.begin;
      size_t bodyBegin = line.next;
      if (delimiters->format == Format::BracedJson) {
        // The braces belong to the JSON, and the closing one counts only
        // before a blank line or the end of the text.
        Line after = lineAt(text, line.next);
        bool closes = !line.hasBreak || after.begin == text.size() || lineText(text, after).empty();
        if (!closes) {
          if (!line.hasBreak) break;
          continue;
        }
        contentBegin = start.begin;
        contentEnd = line.end;
        bodyBegin = after.begin == text.size() ? text.size() : after.next;
      }
      DecodeStatus decoded =
          decode(delimiters->format, text.substr(contentBegin, contentEnd - contentBegin),
                 split.frontMatter);
      if (!decoded) {
        split.error = Error{decoded.error().message};
        split.errorLine = errorLine(text, contentBegin, contentEnd, decoded.error().line);
        if (split.errorLine == 0) split.errorLine = lineNumberAt(text, start.begin);
      }
      split.body = std::string(text.substr(bodyBegin));
      return split;
    }
    if (!line.hasBreak) break;
  }
  return split;
}

FrontMatter readFrontMatter(std::string_view text, std::string_view path, std::string& body) {
  FrontMatterSplit split = splitFrontMatter(text);
  if (split.error) {
    log::error("error parsing front matter",
               {{"file", path}, {"line", split.errorLine}, {"err", *split.error}});
    body = std::move(split.body);
    return std::move(split.frontMatter);
  }
  const FrontMatter& record = split.frontMatter;
  // A document without front matter is normal; both outcomes are only
  // of interest when looking into a run.
  if (record.empty()) {
    log::debug("no front matter found", {{"file", path}});
  } else {
    log::debug("found front matter:");
    log::debug("-", {{"title", record.Title}});
    log::debug("-", {{"author", record.Author}});
    log::debug("-", {{"date", record.Date}});
    log::debug("-", {{"description", record.Description}});
    log::debug("-", {{"location", record.Location}});
  }
  body = std::move(split.body);
  return std::move(split.frontMatter);
}

}  // namespace quirel::markdown
