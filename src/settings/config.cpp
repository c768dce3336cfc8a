#include "settings/config.h"

#include "common/path.h"
#include "log/log.h"
#include "settings/decode.h"
#include "settings/file.h"
#include "settings/home.h"

namespace quirel {

Config config;

// Runs before the console logger is configured, so its own lines go
// through the fallback logger.
void InitConfig(std::string_view path) {
  using namespace settings;
  Result<std::string> home = homeFolder();
  if (!home) {
    log::fallback::error("couldn't get the home directory", {{"err", home.error()}});
    return;
  }
  std::string file = path.empty() ? path::join(*home, ".quirel/config.yaml") : std::string(path);
  FileSettings read = readSettingsFile(file);
  if (read.outcome == FileSettings::Outcome::NotFound) {
    log::fallback::warn("config not found, loading defaults");
  } else if (read.outcome == FileSettings::Outcome::Failed) {
    log::fallback::error(read.message);
  }
  if (std::optional<Error> failed = decode(read.values, defaultValues(*home), config)) {
    log::fallback::error("could not unmarshal config", {{"err", *failed}});
  }
  log::setupLogger(config.LogLevel);
}

}  // namespace quirel
