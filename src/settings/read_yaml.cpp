/*
 * Loads YAML and turns the root mapping into the flat map of typed values. readYaml visits the
 * entries in turn; convert handles lists, mappings and quoted scalars itself and leaves plain
 * scalars to resolvePlain, which decides between null, boolean, number and text. Empty input is an
 * empty map, not an error, while a root that is a list or scalar fails.
 */
#include <yaml-cpp/depthguard.h>
#include <yaml-cpp/yaml.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <regex>

#include "settings/readers.h"

namespace quirel::settings {

namespace {

// Plain (unquoted) scalars are typed by the YAML 1.2 core schema; anything
// that matches none of its forms is text.
Value resolvePlain(const std::string& s) {
  if (s.empty() || s == "~" || s == "null" || s == "Null" || s == "NULL") return Value::null();
  if (s == "true" || s == "True" || s == "TRUE") return Value::of(true);
  if (s == "false" || s == "False" || s == "FALSE") return Value::of(false);
  static const std::regex decimal(R"([-+]?[0-9]+)");
  static const std::regex octal(R"(0o[0-7]+)");
  static const std::regex hex(R"(0x[0-9a-fA-F]+)");
  static const std::regex real(R"([-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?)");
  auto integer = [&](std::string_view digits, int base) -> std::optional<Value> {
    bool negative = false;
    // from_chars accepts no "+", so the sign is taken off first; n is then never below zero and
    // negating it cannot overflow.
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
      negative = digits[0] == '-';
      digits.remove_prefix(1);
    }
    long long n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n, base);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return Value::of(negative ? -n : n);
  };
  std::optional<Value> number;
  if (std::regex_match(s, decimal)) {
    number = integer(s, 10);
  } else if (std::regex_match(s, octal)) {
    number = integer(std::string_view(s).substr(2), 8);
  } else if (std::regex_match(s, hex)) {
    number = integer(std::string_view(s).substr(2), 16);
  }
  // An integer beyond long long leaves `number` empty: a decimal one goes on as a double, a hex or
  // octal one matches no later form and stays text.
  if (number) return *number;
  if (std::regex_match(s, real) || std::regex_match(s, decimal)) {
    // A number too large for a double stays text, as it does for YAML
    // decoders that type by the same schema.
    errno = 0;
    const double d = std::strtod(s.c_str(), nullptr);
    // strtod can also report ERANGE for tiny values, so isinf singles out overflow: 1e999 stays
    // text, 1e-999 becomes a number.
    if (errno == ERANGE && std::isinf(d)) return Value::of(s);
    return Value::of(d);
  }
  return Value::of(s);
}

Value convert(const YAML::Node& node) {
  switch (node.Type()) {
    case YAML::NodeType::Null:
    case YAML::NodeType::Undefined:
      return Value::null();
    case YAML::NodeType::Sequence: {
      std::vector<std::string> entries;
      for (const YAML::Node& entry : node) {
        if (!entry.IsScalar()) return Value::other("a list of lists or mappings");
        // Entries keep their spelling, so 1.50 stays "1.50".
        entries.push_back(entry.Scalar());
      }
      return Value::list(std::move(entries));
    }
    case YAML::NodeType::Map:
      return Value::other("a mapping");
    case YAML::NodeType::Scalar:
      break;
  }
  const std::string& tag = node.Tag();
  // yaml-cpp tags quoted scalars "!", which keeps "8" in quotes text where a bare 8 is an integer.
  if (tag == "!" || tag == "tag:yaml.org,2002:str") return Value::of(node.Scalar());
  return resolvePlain(node.Scalar());
}

}  // namespace

Result<Values> readYaml(std::string_view text) {
  try {
    YAML::Node root = YAML::Load(std::string(text));
    Values values;
    if (root.IsNull()) return values;
    if (!root.IsMap()) return fail("the top level is not a mapping of keys to values");
    for (const auto& entry : root) {
      // A list or mapping used as a key cannot name a setting.
      if (!entry.first.IsScalar()) continue;
      const std::string& key = entry.first.Scalar();
      if (isTableSetting(key) && entry.second.IsMap()) {
        for (const auto& item : entry.second) {
          if (item.first.IsScalar())
            values[tableEntryKey(key, item.first.Scalar())] = convert(item.second);
        }
        continue;
      }
      // Keys that differ only in case share one slot, and the later entry wins.
      values[lowerKey(key)] = convert(entry.second);
    }
    return values;
  } catch (const YAML::DeepRecursion& e) {
    // The library's own text for this is "bad file", which helps no one.
    return fail("yaml-cpp: error at line " + std::to_string(e.mark.line + 1) + ", column " +
                std::to_string(e.mark.column + 1) + ": nested too deeply");
  } catch (const YAML::Exception& e) {
    return fail(e.what());
  }
}

}  // namespace quirel::settings
