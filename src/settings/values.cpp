/*
 * Chooses a reader by format and defines the key spelling the readers share. A file extension
 * leads to a Format, parseSettings sends the text to that format's reader, and the readers in turn
 * call back into the key helpers, so a change to lowerKey changes the keys they store.
 */
#include "settings/values.h"

#include "settings/readers.h"

namespace quirel::settings {

std::optional<Format> formatForExtension(std::string_view extension) {
  if (extension == "yaml" || extension == "yml") return Format::Yaml;
  if (extension == "json") return Format::Json;
  if (extension == "toml") return Format::Toml;
  if (extension == "properties" || extension == "props" || extension == "prop") {
    return Format::Properties;
  }
  if (extension == "hcl" || extension == "tfvars") return Format::Hcl;
  if (extension == "dotenv" || extension == "env") return Format::Dotenv;
  if (extension == "ini") return Format::Ini;
  return std::nullopt;
}

Result<Values> parseSettings(Format format, std::string_view text) {
  switch (format) {
    case Format::Yaml:
      return readYaml(text);
    case Format::Json:
      return readJson(text);
    case Format::Toml:
      return readToml(text);
    case Format::Properties:
      return readProperties(text);
    case Format::Hcl:
      return readHcl(text);
    case Format::Dotenv:
      return readDotenv(text);
    case Format::Ini:
      return readIni(text);
  }
  return fail("unknown settings format");
}

bool isTableSetting(std::string_view key) {
  return lowerKey(key) == "labels";
}

// "Labels" and "Team" give "labels.team", the same key a top-level entry spelled with the dot
// would get.
std::string tableEntryKey(std::string_view table, std::string_view entry) {
  return lowerKey(table) + "." + lowerKey(entry);
}

std::string lowerKey(std::string_view key) {
  std::string out(key);
  // Bytes outside A to Z, UTF-8 sequences included, pass unchanged.
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace quirel::settings
