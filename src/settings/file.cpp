/*
 * Takes a path through choosing a format, reading and parsing, and stops at the first stage that
 * fails. The extension is judged before the disk is touched, so an unsupported one is Failed even
 * where no file exists.
 */
#include "settings/file.h"

#include <unistd.h>

#include <cerrno>

#include "common/file.h"
#include "common/path.h"
#include "log/quote.h"

namespace quirel::settings {

FileSettings readSettingsFile(const std::string& path) {
  using Outcome = FileSettings::Outcome;
  std::string_view extension = path::extension(path);
  if (!extension.empty()) extension.remove_prefix(1);
  std::optional<Format> format = formatForExtension(extension);
  if (!format) {
    return {Outcome::Failed, {}, "Unsupported Config Type " + log::quote(extension) + ": " + path};
  }

  // Only a missing file or folder means NotFound; after another error the read below decides.
  if (::access(path.c_str(), F_OK) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
    return {Outcome::NotFound, {}, {}};
  }
  Result<std::string> text = readTextFile(path);
  if (!text) return {Outcome::Failed, {}, text.error().message};
  Result<Values> values = parseSettings(*format, *text);
  if (!values) {
    return {Outcome::Failed, {}, "While parsing config " + path + ": " + values.error().message};
  }
  return {Outcome::Read, std::move(*values), {}};
}

}  // namespace quirel::settings
