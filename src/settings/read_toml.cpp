/*
 * Parses TOML into the flat map of typed values. readToml goes through the root table, has convert
 * turn each node into a Value, and opens a `labels` table one level so that its entries get dotted
 * keys; other tables are kept only as a description. A parse error comes back as a result with its
 * line and column.
 */
#include <toml++/toml.h>

#include <sstream>

#include "settings/readers.h"

namespace quirel::settings {

namespace {

Value convert(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::string:
      // The switch has fixed the node's type, so value() holds a result here and in the scalar
      // cases below; the text is copied because the view points into the parsed tree.
      return Value::of(std::string(*node.value<std::string_view>()));
    case toml::node_type::integer:
      return Value::of(static_cast<long long>(*node.value<int64_t>()));
    case toml::node_type::floating_point:
      return Value::of(*node.value<double>());
    case toml::node_type::boolean:
      return Value::of(*node.value<bool>());
    case toml::node_type::array: {
      std::vector<std::string> entries;
      for (const toml::node& entry : *node.as_array()) {
        const Value item = convert(entry);
        if (item.kind != Value::Kind::Text) return Value::other("a list of lists or tables");
        entries.push_back(item.text);
      }
      return Value::list(std::move(entries));
    }
    case toml::node_type::table:
      return Value::other("a table");
    case toml::node_type::date:
      return Value::other("a date");
    case toml::node_type::time:
      return Value::other("a time");
    case toml::node_type::date_time:
      return Value::other("a date-time");
    default:
      return Value::null();
  }
}

}  // namespace

Result<Values> readToml(std::string_view text) {
  try {
    toml::table root = toml::parse(text);
    Values values;
    for (const auto& [key, node] : root) {
      // A `labels` that is not a table falls through and is stored under its plain key.
      if (const toml::table* table = node.as_table(); table && isTableSetting(key.str())) {
        for (const auto& [name, item] : *table)
          values[tableEntryKey(key.str(), name.str())] = convert(item);
        continue;
      }
      values[lowerKey(key.str())] = convert(node);
    }
    return values;
  } catch (const toml::parse_error& e) {
    std::ostringstream message;
    const auto& at = e.source().begin;
    message << "line " << at.line << ", column " << at.column << ": " << e.description();
    return fail(message.str());
  }
}

}  // namespace quirel::settings
