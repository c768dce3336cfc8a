/*
 * Turns the TOML content of a front matter block into a FrontMatter record. The text is parsed as
 * a whole, and a syntax error returns before the record is touched. Then each known key's value
 * goes to the reader for its shape, with problems gathered so that the other keys still fill. The
 * source text travels along with the nodes because a date or time is copied from it, using the
 * position the parser recorded.
 */
#include <toml++/toml.h>

#include "common/utf8.h"
#include "markdown/frontmatter_fields.h"

namespace quirel::markdown {

using namespace fields;

namespace {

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
  // toml++ already counts lines from 1, so no shift is needed as it is for YAML.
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
  // Steps over whole code points, so an accented letter earlier on the line counts as one column
  // though it takes two bytes.
  auto skip = [&](size_t from, size_t columns) {
    for (; columns > 0 && from < text.size(); --columns) from += utf8::decode(text, from).length;
    return from;
  };
  const size_t begin = skip(at, region.begin.column > 0 ? region.begin.column - 1 : 0);
  // The length comes from columns alone, which works just within a single line.
  if (region.end.line != region.begin.line || region.end.column < region.begin.column) return {};
  // The end column is one past the last character. For date = 2025-01-02 the region runs from
  // column 8 to 18, so 7 columns are skipped and the next 10 are copied.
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
    // Tables iterate in sorted key order, so with both "Name" and "name" present the lower-case
    // one is read last and stays.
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
  // Cleared first, so a value of the wrong shape leaves the list empty.
  out.clear();
  const toml::array* array = node.as_array();
  if (!array) {
    std::string one;
    readTomlText(text, node, key, one, problems);
    // A single text is taken as a list of one. An empty text, or a value that was just reported,
    // adds nothing.
    if (!one.empty()) out.push_back(std::move(one));
    return;
  }
  for (const toml::node& entry : *array) {
    std::string one;
    readTomlText(text, entry, key, one, problems);
    if (!one.empty()) out.push_back(std::move(one));
  }
}

void readTomlLabels(const toml::node& node, FrontMatter& record, Problems& problems) {
  const toml::table* table = node.as_table();
  if (!table) {
    problems.add(tomlLine(node), wrongShape("toml", "labels", "a table", tomlShape(node)));
    return;
  }
  for (const auto& [name, item] : *table) {
    if (const auto* word = item.as_string()) {
      // Labels must be strings: a date is accepted as a title but reported here, and the remaining
      // labels are still read.
      record.Labels.emplace_back(std::string(name.str()), word->get());
    } else {
      problems.add(tomlLine(item), wrongShape("toml", name.str(), "a text", tomlShape(item)));
    }
  }
}

// Cuts the line breaks and spaces at the end of the library's description, so that the error
// message does not end in blank space.
std::string_view trimmedDescription(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  return text;
}

}  // namespace

DecodeStatus decodeTomlFrontMatter(std::string_view text, FrontMatter& record) {
  toml::table root;
  try {
    root = toml::parse(text);
  } catch (const toml::parse_error& error) {
    // Line and column both count from 1 here and are used unchanged.
    return failAt(static_cast<int>(error.source().begin.line),
                  "toml: column " + std::to_string(error.source().begin.column) + ": " +
                      std::string(trimmedDescription(error.description())));
  }
  Problems problems;
  // The root also iterates by key, so a wrong "date" is reported before a wrong "title" written
  // above it.
  for (const auto& [key, value] : root) {
    std::optional<Field> field = namedField(key.str());
    if (!field) continue;
    if (*field == Field::Sections) {
      readTomlSections(text, value, record, problems);
    } else if (*field == Field::Labels) {
      readTomlLabels(value, record, problems);
    } else if (*field == Field::StyleAdd) {
      readTomlTexts(text, value, key.str(), record.StyleAdd, problems);
    } else {
      // The three fields without a single text are handled above, so the pointer is not null here.
      readTomlText(text, value, key.str(), *textField(record, *field), problems);
    }
  }
  return problems.status();
}

}  // namespace quirel::markdown
