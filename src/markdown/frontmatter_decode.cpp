/*
 * Turns the YAML or JSON content of a front matter block into a FrontMatter record. A decoder
 * parses the whole text first and returns at once, with the record untouched, on a syntax error or
 * when the root is not a set of keys. It then walks the root's keys, skips those that name no
 * Field, and hands each other value to the reader for its shape. The readers write straight into
 * the record and share one Problems, so a bad value costs its own field or entry while the rest
 * still fills. The status returned at the end is the first problem met, if there was one.
 */
#include "markdown/frontmatter_decode.h"

#include <yaml-cpp/depthguard.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "markdown/frontmatter_fields.h"

namespace quirel::markdown {

using namespace fields;

namespace {

// YAML ---------------------------------------------------------------------

int yamlLine(const YAML::Mark& mark) {
  // yaml-cpp counts lines from 0 and uses -1 for an unknown position, while DecodeError counts
  // from 1 and keeps 0 for unknown. So 4 becomes 5, and -1 becomes 0.
  return mark.line < 0 ? 0 : mark.line + 1;
}

std::unexpected<DecodeError> yamlFailure(const YAML::Mark& mark, std::string_view what) {
  std::string message = "yaml: ";
  // Columns are shifted from 0 to 1 as lines are: column 6 gives "yaml: column 7: ". An unknown
  // position leaves the column out.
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
  // Null counts as success here, so an empty label or list entry is kept as an empty text. The
  // JSON reader leaves the field alone instead.
  if (node.IsNull()) {
    out.clear();
    return true;
  }
  if (!node.IsScalar()) {
    // On a wrong shape `out` keeps its old value, and the false result tells the list and label
    // readers to drop the entry.
    problems.add(yamlLine(node.Mark()), wrongShape("yaml", key, "a text", yamlShape(node)));
    return false;
  }
  // Scalar() gives the characters without any type conversion, so a title of 007 stays "007" and
  // true stays "true".
  out = node.Scalar();
  return true;
}

void readYamlSections(const YAML::Node& node, FrontMatter& record, Problems& problems) {
  // A key without a value leaves Sections absent. An explicit empty list passes on to the
  // assignment at the end and is stored as present but empty, a difference the record depends on.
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
      // Only the bad entry is lost: a mapping, a text and another mapping give two sections and
      // one reported problem.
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
  // Cleared before the shape is known, so a null or a mapping leaves the list empty.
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

void readYamlLabels(const YAML::Node& node, FrontMatter& record, Problems& problems) {
  if (node.IsNull()) return;
  if (!node.IsMap()) {
    problems.add(yamlLine(node.Mark()), wrongShape("yaml", "labels", "a mapping", yamlShape(node)));
    return;
  }
  for (const auto& pair : node) {
    if (!pair.first.IsScalar()) continue;
    std::string word;
    if (readYamlText(pair.second, pair.first.Scalar(), word, problems)) {
      // Appended without looking for an equal name, so a repeated name would stay as two pairs.
      record.Labels.emplace_back(pair.first.Scalar(), std::move(word));
    }
  }
}

// JSON ---------------------------------------------------------------------

// The parser keeps no positions for values: a value of the wrong shape is
// placed on the line where its key is first written, 0 when not found.
int jsonLineOf(std::string_view text, std::string_view key) {
  // The quotes are part of the search, so looking for lang does not stop at "language". The colon
  // test then tells a key from a value: in {"author": "title", "title": 5} the first "title" is
  // followed by a comma and passed over. The search ignores nesting, so an equal key inside
  // another object can be the one found.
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
  // The library has separate types for signed, unsigned and floating numbers; they share the
  // default.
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
    // The lookup needs the key as the writer spelled it, since "Sections" is also accepted and a
    // search for "sections" would miss it. The message uses the fixed name.
    problems.add(jsonLineOf(text, key), wrongShape("json", "sections", "a list", jsonShape(value)));
    return;
  }
  std::vector<Section> sections;
  for (const nlohmann::json& entry : value) {
    if (!entry.is_object()) {
      // Entries have no position of their own, so the problem is placed on the line of the list's
      // key.
      problems.add(jsonLineOf(text, key),
                   wrongShape("json", "sections", "a list of objects with name and path",
                              "a list holding " + std::string(jsonShape(entry))));
      continue;
    }
    Section section;
    // The library's objects iterate in sorted key order, not as written. If an entry has both
    // "Name" and "name", the lower-case one sorts later and its text wins.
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
    // A null, an empty text and a value of the wrong shape all leave `one` empty, so this one test
    // keeps them out of the list.
    if (!one.empty()) out.push_back(std::move(one));
    return;
  }
  for (const nlohmann::json& entry : value) {
    std::string one;
    readJsonText(text, entry, key, one, problems);
    if (!one.empty()) out.push_back(std::move(one));
  }
}

void readJsonLabels(std::string_view text, std::string_view key, const nlohmann::json& value,
                    FrontMatter& record, Problems& problems) {
  if (value.is_null()) return;
  if (!value.is_object()) {
    problems.add(jsonLineOf(text, key), wrongShape("json", key, "an object", jsonShape(value)));
    return;
  }
  for (const auto& [name, item] : value.items()) {
    if (item.is_string()) {
      record.Labels.emplace_back(name, item.get<std::string>());
    } else {
      // Called for its report alone: a null label is skipped in silence, and another shape is
      // recorded as a problem under the label's name.
      std::string ignored;
      readJsonText(text, item, name, ignored, problems);
    }
  }
}

}  // namespace

DecodeStatus decodeYamlFrontMatter(std::string_view text, FrontMatter& record) {
  YAML::Node root;
  // DeepRecursion derives from Exception, so its handler has to come first or it would never be
  // reached.
  try {
    root = YAML::Load(std::string(text));
  } catch (const YAML::DeepRecursion& error) {
    // The library's own text for this is "bad file", which helps no one.
    return yamlFailure(error.mark, "nested too deeply");
  } catch (const YAML::Exception& error) {
    // `msg` is the bare reason. what() would add the library's own position to the one yamlFailure
    // writes.
    return yamlFailure(error.mark, error.msg);
  }
  // An empty block, or one holding just comments, is valid and leaves the record as it was.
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
      } else if (*field == Field::Labels) {
        readYamlLabels(pair.second, record, problems);
      } else if (*field == Field::StyleAdd) {
        readYamlTexts(pair.second, pair.first.Scalar(), record.StyleAdd, problems);
      } else {
        // textField gives nullptr for exactly the three fields handled above. A new structured
        // field needs its own branch before this one, or a null pointer is dereferenced here.
        readYamlText(pair.second, pair.first.Scalar(), *textField(record, *field), problems);
      }
    }
  } catch (const YAML::Exception& error) {
    // An exception during the walk ends it, but what was already decoded stays in the record, and
    // a problem found earlier still takes precedence over this one.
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
  // Unlike in YAML, a null root is refused, and an empty text has already failed as a syntax
  // error.
  if (!root.is_object()) {
    return failAt(0,
                  "json: the front matter must be an object, not " + std::string(jsonShape(root)));
  }
  Problems problems;
  // Keys come in sorted order, so the first problem is first by key and not by line: with "title":
  // 1 written above "date": 2, the one reported is "date".
  for (const auto& [key, value] : root.items()) {
    std::optional<Field> field = namedField(key);
    if (!field) continue;
    if (*field == Field::Sections) {
      readJsonSections(text, key, value, record, problems);
    } else if (*field == Field::Labels) {
      readJsonLabels(text, key, value, record, problems);
    } else if (*field == Field::StyleAdd) {
      readJsonTexts(text, value, key, record.StyleAdd, problems);
    } else {
      readJsonText(text, value, key, *textField(record, *field), problems);
    }
  }
  return problems.status();
}

}  // namespace quirel::markdown
