#include "markdown/frontmatter_decode.h"

#include <yaml-cpp/depthguard.h>
#include <yaml-cpp/yaml.h>

#include <toml++/toml.h>
#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "common/utf8.h"

namespace quirel::markdown {
namespace {

enum class Field {
  Author,
  Date,
  Description,
  Location,
  Title,
  CollectionTitle,
  PageBreak,
  Paper,
  ColorScheme,
  StyleAdd,
  Sections
};

struct FieldKey {
  Field field;
  std::string_view yamlKey;
  std::string_view name;  // the field's own name, matched in any case
};

constexpr std::array<FieldKey, 11> kFields = {{
    {Field::Author, "author", "author"},
    {Field::Date, "date", "date"},
    {Field::Description, "description", "description"},
    {Field::Location, "location", "location"},
    {Field::Title, "title", "title"},
    {Field::CollectionTitle, "collection_title", "collectiontitle"},
    {Field::PageBreak, "page_break", "page_break"},
    {Field::Paper, "paper", "paper"},
    {Field::ColorScheme, "color_scheme", "color_scheme"},
    {Field::StyleAdd, "style_add", "style_add"},
    {Field::Sections, "sections", "sections"},
}};

std::string* textField(FrontMatter& record, Field field) {
  switch (field) {
    case Field::Author:
      return &record.Author;
    case Field::Date:
      return &record.Date;
    case Field::Description:
      return &record.Description;
    case Field::Location:
      return &record.Location;
    case Field::Title:
      return &record.Title;
    case Field::CollectionTitle:
      return &record.CollectionTitle;
    case Field::PageBreak:
      return &record.PageBreak;
    case Field::Paper:
      return &record.Paper;
    case Field::ColorScheme:
      return &record.ColorScheme;
    case Field::StyleAdd:
    case Field::Sections:
      return nullptr;
  }
  return nullptr;
}

bool equalsIgnoringCase(std::string_view a, std::string_view lowered) {
  if (a.size() != lowered.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lowered[i]) return false;
  }
  return true;
}

std::optional<Field> yamlField(std::string_view key) {
  for (const FieldKey& entry : kFields) {
    if (entry.yamlKey == key) return entry.field;
  }
  return std::nullopt;
}

std::optional<Field> namedField(std::string_view key) {
  for (const FieldKey& entry : kFields) {
    if (equalsIgnoringCase(key, entry.name)) return entry.field;
  }
  return std::nullopt;
}

std::string wrongShape(std::string_view format, std::string_view key, std::string_view expected,
                       std::string_view found) {
  return std::string(format) + ": \"" + std::string(key) + "\" must be " + std::string(expected) +
         ", not " + std::string(found);
}

std::unexpected<DecodeError> failAt(int line, std::string message) {
  return std::unexpected(DecodeError{std::move(message), line});
}

// Keeps the first problem; decoding goes on so the rest of the record fills.
struct Problems {
  std::optional<DecodeError> first;
  void add(int line, std::string message) {
    if (!first) first = DecodeError{std::move(message), line};
  }
  DecodeStatus status() const {
    if (first) return std::unexpected(*first);
    return {};
  }
};

// YAML ---------------------------------------------------------------------

int yamlLine(const YAML::Mark& mark) {
  return mark.line < 0 ? 0 : mark.line + 1;
}

std::unexpected<DecodeError> yamlFailure(const YAML::Mark& mark, std::string_view what) {
  std::string message = "yaml: ";
  if (mark.column >= 0) message += "column " + std::to_string(mark.column + 1) + ": ";
  return failAt(yamlLine(mark), message + std::string(what));
}

std::string_view yamlShape(const YAML::Node& node) {
  switch (node.Type()) {
    case YAML::NodeType::Sequence:
      return "a list";
    case YAML::NodeType::Map:
      return "a mapping";
    default:
      return "a text";
  }
}

// A scalar as written; an empty value ("title:") is an empty text.
bool readYamlText(const YAML::Node& node, std::string_view key, std::string& out,
                  Problems& problems) {
  if (node.IsNull()) {
    out.clear();
    return true;
  }
  if (!node.IsScalar()) {
    problems.add(yamlLine(node.Mark()), wrongShape("yaml", key, "a text", yamlShape(node)));
    return false;
  }
  out = node.Scalar();
  return true;
}

void readYamlSections(const YAML::Node& node, FrontMatter& record, Problems& problems) {
  if (node.IsNull()) return;
  if (!node.IsSequence()) {
    problems.add(yamlLine(node.Mark()), wrongShape("yaml", "sections", "a list", yamlShape(node)));
    return;
  }
  std::vector<Section> sections;
  for (const YAML::Node& entry : node) {
    if (!entry.IsMap()) {
      problems.add(yamlLine(entry.Mark()),
                   wrongShape("yaml", "sections", "a list of mappings with name and path",
                              "a list holding " + std::string(yamlShape(entry))));
      continue;
    }
    Section section;
    for (const auto& pair : entry) {
      if (!pair.first.IsScalar()) continue;
      const std::string& key = pair.first.Scalar();
      if (key == "name") readYamlText(pair.second, "name", section.Name, problems);
      if (key == "path") readYamlText(pair.second, "path", section.Path, problems);
    }
    sections.push_back(std::move(section));
  }
  record.Sections = std::move(sections);
}

// One text or a list of texts.
void readYamlTexts(const YAML::Node& node, std::string_view key, std::vector<std::string>& out,
                   Problems& problems) {
  out.clear();
  if (node.IsScalar()) {
    out.push_back(node.Scalar());
    return;
  }
  if (node.IsNull()) return;
  if (!node.IsSequence()) {
    problems.add(yamlLine(node.Mark()),
                 wrongShape("yaml", key, "a text or a list of texts", yamlShape(node)));
    return;
  }
  for (const YAML::Node& entry : node) {
    std::string text;
    if (readYamlText(entry, key, text, problems)) out.push_back(std::move(text));
  }
}

// JSON ---------------------------------------------------------------------

// The parser keeps no positions for values: a value of the wrong shape is
// placed on the line where its key is first written, 0 when not found.
int jsonLineOf(std::string_view text, std::string_view key) {
  const std::string quoted = "\"" + std::string(key) + "\"";
  for (size_t at = text.find(quoted); at != std::string_view::npos;
       at = text.find(quoted, at + 1)) {
    const size_t next = text.find_first_not_of(" \t\r\n", at + quoted.size());
    if (next != std::string_view::npos && text[next] == ':') {
      return 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
    }
  }
  return 0;
}

// The library counts lines in its own text; the position is taken from the
// byte it stopped at instead, and its reason follows the first ": ".
std::unexpected<DecodeError> jsonFailure(std::string_view text,
                                         const nlohmann::json::parse_error& error) {
  std::string_view reason = error.what();
  if (size_t colon = reason.find(": "); colon != std::string_view::npos) {
    reason.remove_prefix(colon + 2);
  }
  const std::string_view before = text.substr(0, error.byte > 0 ? error.byte - 1 : 0);
  const size_t lineStart = before.rfind('\n');
  const size_t column =
      before.size() - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
  const int line = 1 + static_cast<int>(std::ranges::count(before, '\n'));
  return failAt(line, "json: column " + std::to_string(column) + ": " + std::string(reason));
}

std::string_view jsonShape(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::array:
      return "a list";
    case nlohmann::json::value_t::object:
      return "an object";
    case nlohmann::json::value_t::boolean:
      return "a boolean";
    case nlohmann::json::value_t::string:
      return "a text";
    case nlohmann::json::value_t::null:
      return "null";
    default:
      return "a number";
  }
}

// null leaves a field as it was.
void readJsonText(std::string_view text, const nlohmann::json& value, std::string_view key,
                  std::string& out, Problems& problems) {
  if (value.is_null()) return;
  if (!value.is_string()) {
    problems.add(jsonLineOf(text, key), wrongShape("json", key, "a text", jsonShape(value)));
    return;
  }
  out = value.get<std::string>();
}

void readJsonSections(std::string_view text, std::string_view key, const nlohmann::json& value,
                      FrontMatter& record, Problems& problems) {
  if (value.is_null()) return;
  if (!value.is_array()) {
    problems.add(jsonLineOf(text, key), wrongShape("json", "sections", "a list", jsonShape(value)));
    return;
  }
  std::vector<Section> sections;
  for (const nlohmann::json& entry : value) {
    if (!entry.is_object()) {
      problems.add(jsonLineOf(text, key),
                   wrongShape("json", "sections", "a list of objects with name and path",
                              "a list holding " + std::string(jsonShape(entry))));
      continue;
    }
    Section section;
    for (const auto& [name, item] : entry.items()) {
      if (equalsIgnoringCase(name, "name")) readJsonText(text, item, name, section.Name, problems);
      if (equalsIgnoringCase(name, "path")) readJsonText(text, item, name, section.Path, problems);
    }
    sections.push_back(std::move(section));
  }
  record.Sections = std::move(sections);
}

void readJsonTexts(std::string_view text, const nlohmann::json& value, std::string_view key,
                   std::vector<std::string>& out, Problems& problems) {
  out.clear();
  if (!value.is_array()) {
    std::string one;
    readJsonText(text, value, key, one, problems);
    if (!one.empty()) out.push_back(std::move(one));
    return;
  }
  for (const nlohmann::json& entry : value) {
    std::string one;
    readJsonText(text, entry, key, one, problems);
    if (!one.empty()) out.push_back(std::move(one));
  }
}

// TOML ---------------------------------------------------------------------

std::string_view tomlShape(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::array:
      return "a list";
    case toml::node_type::table:
      return "a table";
    case toml::node_type::string:
      return "a text";
    case toml::node_type::boolean:
      return "a boolean";
    case toml::node_type::date:
    case toml::node_type::time:
    case toml::node_type::date_time:
      return "a date or time";
    default:
      return "a number";
  }
}

int tomlLine(const toml::node& node) {
  return static_cast<int>(node.source().begin.line);
}

// The node's text as written. The library keeps a date's value, not its
// text, and counts a line's columns in code points.
std::string writtenText(std::string_view text, const toml::source_region& region) {
  size_t at = 0;
  for (auto line = region.begin.line; line > 1; --line) {
    const size_t lineEnd = text.find('\n', at);
    if (lineEnd == std::string_view::npos) return {};
    at = lineEnd + 1;
  }
  auto skip = [&](size_t from, size_t columns) {
    for (; columns > 0 && from < text.size(); --columns) from += utf8::decode(text, from).length;
    return from;
  };
  const size_t begin = skip(at, region.begin.column > 0 ? region.begin.column - 1 : 0);
  if (region.end.line != region.begin.line || region.end.column < region.begin.column) return {};
  const size_t end = skip(begin, region.end.column - region.begin.column);
  return std::string(text.substr(begin, end - begin));
}

// A date or time is shown as written ("2025-01-02", "07:30:00").
void readTomlText(std::string_view text, const toml::node& node, std::string_view key,
                  std::string& out, Problems& problems) {
  if (const auto* value = node.as_string()) {
    out = value->get();
    return;
  }
  if (node.is_date() || node.is_time() || node.is_date_time()) {
    out = writtenText(text, node.source());
    return;
  }
  problems.add(tomlLine(node), wrongShape("toml", key, "a text", tomlShape(node)));
}

void readTomlSections(std::string_view text, const toml::node& node, FrontMatter& record,
                      Problems& problems) {
  const toml::array* array = node.as_array();
  if (!array) {
    problems.add(tomlLine(node), wrongShape("toml", "sections", "a list", tomlShape(node)));
    return;
  }
  std::vector<Section> sections;
  for (const toml::node& entry : *array) {
    const toml::table* table = entry.as_table();
    if (!table) {
      problems.add(tomlLine(entry),
                   wrongShape("toml", "sections", "a list of tables with name and path",
                              "a list holding " + std::string(tomlShape(entry))));
      continue;
    }
    Section section;
    for (const auto& [key, item] : *table) {
      if (equalsIgnoringCase(key.str(), "name"))
        readTomlText(text, item, key.str(), section.Name, problems);
      if (equalsIgnoringCase(key.str(), "path"))
        readTomlText(text, item, key.str(), section.Path, problems);
    }
    sections.push_back(std::move(section));
  }
  record.Sections = std::move(sections);
}

void readTomlTexts(std::string_view text, const toml::node& node, std::string_view key,
                   std::vector<std::string>& out, Problems& problems) {
  out.clear();
  const toml::array* array = node.as_array();
  if (!array) {
    std::string one;
    readTomlText(text, node, key, one, problems);
    if (!one.empty()) out.push_back(std::move(one));
    return;
  }
  for (const toml::node& entry : *array) {
    std::string one;
    readTomlText(text, entry, key, one, problems);
    if (!one.empty()) out.push_back(std::move(one));
  }
}

std::string_view trimmedDescription(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  return text;
}

}  // namespace

DecodeStatus decodeYamlFrontMatter(std::string_view text, FrontMatter& record) {
  YAML::Node root;
  try {
    root = YAML::Load(std::string(text));
  } catch (const YAML::DeepRecursion& error) {
    // The library's own text for this is "bad file", which helps no one.
    return yamlFailure(error.mark, "nested too deeply");
  } catch (const YAML::Exception& error) {
    return yamlFailure(error.mark, error.msg);
  }
  if (!root || root.IsNull()) return {};
  if (!root.IsMap()) {
    return failAt(yamlLine(root.Mark()),
                  "yaml: the front matter must be a mapping of keys to values, not " +
                      std::string(root.IsSequence() ? "a list" : "a single text"));
  }
  Problems problems;
  try {
    for (const auto& pair : root) {
      if (!pair.first.IsScalar()) continue;
      std::optional<Field> field = yamlField(pair.first.Scalar());
      if (!field) continue;
      if (*field == Field::Sections) {
        readYamlSections(pair.second, record, problems);
      } else if (*field == Field::StyleAdd) {
        readYamlTexts(pair.second, pair.first.Scalar(), record.StyleAdd, problems);
      } else {
        readYamlText(pair.second, pair.first.Scalar(), *textField(record, *field), problems);
      }
    }
  } catch (const YAML::Exception& error) {
    problems.add(yamlLine(error.mark), "yaml: " + error.msg);
  }
  return problems.status();
}

DecodeStatus decodeJsonFrontMatter(std::string_view text, FrontMatter& record) {
  nlohmann::json root;
  try {
    root = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& error) {
    return jsonFailure(text, error);
  } catch (const nlohmann::json::exception& error) {
    // The library's messages start with its own "[json.exception...]" tag.
    std::string_view message = error.what();
    if (size_t tagEnd = message.find("] "); tagEnd != std::string_view::npos) {
      message.remove_prefix(tagEnd + 2);
    }
    return failAt(0, "json: " + std::string(message));
  }
  if (!root.is_object()) {
    return failAt(0,
                  "json: the front matter must be an object, not " + std::string(jsonShape(root)));
  }
  Problems problems;
  for (const auto& [key, value] : root.items()) {
    std::optional<Field> field = namedField(key);
    if (!field) continue;
    if (*field == Field::Sections) {
      readJsonSections(text, key, value, record, problems);
    } else if (*field == Field::StyleAdd) {
      readJsonTexts(text, value, key, record.StyleAdd, problems);
    } else {
      readJsonText(text, value, key, *textField(record, *field), problems);
    }
  }
  return problems.status();
}

DecodeStatus decodeTomlFrontMatter(std::string_view text, FrontMatter& record) {
  toml::table root;
  try {
    root = toml::parse(text);
  } catch (const toml::parse_error& error) {
    return failAt(static_cast<int>(error.source().begin.line),
                  "toml: column " + std::to_string(error.source().begin.column) + ": " +
                      std::string(trimmedDescription(error.description())));
  }
  Problems problems;
  for (const auto& [key, value] : root) {
    std::optional<Field> field = namedField(key.str());
    if (!field) continue;
    if (*field == Field::Sections) {
      readTomlSections(text, value, record, problems);
    } else if (*field == Field::StyleAdd) {
      readTomlTexts(text, value, key.str(), record.StyleAdd, problems);
    } else {
      readTomlText(text, value, key.str(), *textField(record, *field), problems);
    }
  }
  return problems.status();
}

}  // namespace quirel::markdown
