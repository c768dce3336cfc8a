#pragma once

#include <string>

#include "settings/values.h"

namespace quirel::settings {

struct FileSettings {
  enum class Outcome { Read, NotFound, Failed };
  Outcome outcome = Outcome::Read;
  Values values;        // empty unless Read
  std::string message;  // what went wrong, naming the file, when Failed
};

// Reads and parses one settings file, its format chosen by its extension.
// Logs nothing: the caller reports the outcome.
FileSettings readSettingsFile(const std::string& path);

}  // namespace quirel::settings
