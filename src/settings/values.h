#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"

// The top-level values of a settings file, by lower-cased key, as the
// file's format typed them. Conversion to the record happens in decode.h.
namespace quirel::settings {

struct Value {
  enum class Kind { Null, Bool, Integer, Float, Text, Other };
  Kind kind = Kind::Null;
  bool boolean = false;
  long long integer = 0;
  double number = 0;
  std::string text;  // the text, or for Other what it is: "a list", "a table", ...
  // For a list whose every entry is a text, number or boolean: the entries
  // as written, for the settings that take several values.
  std::vector<std::string> entries;

  static Value null() { return {}; }
  static Value of(bool b) { return {Kind::Bool, b, 0, 0, {}, {}}; }
  static Value of(long long i) { return {Kind::Integer, false, i, 0, {}, {}}; }
  static Value of(double d) { return {Kind::Float, false, 0, d, {}, {}}; }
  static Value of(std::string s) { return {Kind::Text, false, 0, 0, std::move(s), {}}; }
  static Value other(std::string what) { return {Kind::Other, false, 0, 0, std::move(what), {}}; }
  static Value list(std::vector<std::string> entries) {
    return {Kind::Other, false, 0, 0, "a list", std::move(entries)};
  }

  bool operator==(const Value&) const = default;
};

using Values = std::map<std::string, Value>;

enum class Format { Yaml, Json, Toml, Properties, Hcl, Dotenv, Ini };

// The format for a file extension given without its dot, compared
// case-sensitively; nothing for an unsupported one.
std::optional<Format> formatForExtension(std::string_view extension);

// Parses a whole settings file. The error text is the parser's own message.
Result<Values> parseSettings(Format format, std::string_view text);

// A setting that is a table of its own (`labels`). Its entries are kept
// as "labels.name" keys, as a properties file writes them, so every
// format gives the same keys.
bool isTableSetting(std::string_view key);
std::string tableEntryKey(std::string_view table, std::string_view entry);

// Lower-cases ASCII letters; keys are matched without regard to case.
std::string lowerKey(std::string_view key);

}  // namespace quirel::settings
