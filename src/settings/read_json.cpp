/*
 * Parses a JSON text into a flat map of typed values. readJson walks the members of the root
 * object and passes each value to convert, which tags it by JSON type, while the members of a
 * `labels` object get their own dotted keys one level down. Library exceptions become an error
 * result with the bracketed code cut off.
 */
#include <nlohmann/json.hpp>

#include <limits>

#include "settings/readers.h"

namespace quirel::settings {

namespace {

Value convert(const nlohmann::json& node) {
  switch (node.type()) {
    case nlohmann::json::value_t::boolean:
      return Value::of(node.get<bool>());
    case nlohmann::json::value_t::number_integer:
      return Value::of(node.get<long long>());
    // Zero and positive integers arrive here, so those above the signed maximum, such as
    // 9223372036854775808, become doubles instead of wrapping negative. The casts also pick one
    // overload of Value::of.
    case nlohmann::json::value_t::number_unsigned: {
      auto n = node.get<unsigned long long>();
      if (n > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) {
        return Value::of(static_cast<double>(n));
      }
      return Value::of(static_cast<long long>(n));
    }
    case nlohmann::json::value_t::number_float:
      return Value::of(node.get<double>());
    case nlohmann::json::value_t::string:
      return Value::of(node.get<std::string>());
    case nlohmann::json::value_t::array: {
      std::vector<std::string> entries;
      for (const auto& entry : node) {
        if (entry.is_string()) {
          entries.push_back(entry.get<std::string>());
        } else if (entry.is_primitive() && !entry.is_null()) {
          // dump() gives the JSON spelling, as 8 or true; strings take the branch above because
          // dump() would put quotes around them.
          entries.push_back(entry.dump());
        } else {
          return Value::other("a list of lists or mappings");
        }
      }
      return Value::list(std::move(entries));
    }
    case nlohmann::json::value_t::object:
      return Value::other("an object");
    default:
      return Value::null();
  }
}

// The library prefixes its messages with an internal code in brackets,
// which tells a user nothing.
std::string withoutCode(std::string message) {
  if (message.starts_with('[')) {
    size_t close = message.find("] ");
    if (close != std::string::npos) message.erase(0, close + 2);
  }
  return message;
}

}  // namespace

Result<Values> readJson(std::string_view text) {
  try {
    nlohmann::json root = nlohmann::json::parse(text);
    if (!root.is_object()) return fail("the top level is not an object");
    Values values;
    for (const auto& [key, value] : root.items()) {
      if (isTableSetting(key) && value.is_object()) {
        for (const auto& [name, item] : value.items())
          values[tableEntryKey(key, name)] = convert(item);
        continue;
      }
      values[lowerKey(key)] = convert(value);
    }
    return values;
  } catch (const nlohmann::json::exception& e) {
    return fail(withoutCode(e.what()));
  }
}

}  // namespace quirel::settings
