#include <ini.h>

#include "settings/readers.h"

namespace quirel::settings {

namespace {

// Keys before the first [section] are the top level; the [labels] section
// is that table, and other sections never name a setting.
int keepTopLevel(void* user, const char* section, const char* name, const char* value) {
  if (name == nullptr) return 1;
  const bool topLevel = section == nullptr || *section == '\0';
  if (!topLevel && !isTableSetting(section)) return 1;
  std::string_view text = value ? value : "";
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
  const std::string key = topLevel ? lowerKey(name) : tableEntryKey(section, name);
  (*static_cast<Values*>(user))[key] = Value::of(std::string(text));
  return 1;
}

}  // namespace

Result<Values> readIni(std::string_view text) {
  Values values;
  std::string copy(text);
  int result = ini_parse_string(copy.c_str(), keepTopLevel, &values);
  if (result > 0) {
    return fail("line " + std::to_string(result) +
                ": expected \"key = value\", a [section] or a comment");
  }
  if (result < 0) return fail("out of memory while reading the INI file");
  return values;
}

}  // namespace quirel::settings
