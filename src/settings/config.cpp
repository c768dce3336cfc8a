#include "settings/config.h"

#include <algorithm>

#include "common/path.h"
#include "log/log.h"
#include "log/quote.h"
#include "settings/decode.h"
#include "settings/file.h"
#include "settings/home.h"

namespace quirel {

namespace {

constexpr std::string_view kLevels[] = {"debug", "info", "warn", "error", "fatal"};

// What the user may want to fix in a file that was read: keys that name no
// setting and a log level the logger does not know.
void warnAboutFile(const settings::Values& values, const Config& config) {
  for (const std::string& key : settings::unknownKeys(values)) {
    std::string message = "unknown setting " + log::quote(key);
    if (auto near = settings::nearestKey(key))
      message += "; did you mean " + log::quote(*near) + "?";
    log::warn(message);
  }
  if (!config.LogLevel.empty() &&
      std::find(std::begin(kLevels), std::end(kLevels), config.LogLevel) == std::end(kLevels)) {
    log::warn("unknown log_level " + log::quote(config.LogLevel) +
              "; use debug, info, warn, error or fatal");
  }
}

}  // namespace

// The console logger is configured before the step reports anything, so
// that its lines follow the chosen level like every other line. Only a
// missing home folder leaves it unconfigured.
Status InitConfig(Config& config, std::string_view path, std::string_view levelOverride) {
  using namespace settings;
  Result<std::string> home = homeFolder();
  if (!home) {
    log::fallback::error("couldn't get the home directory", {{"err", home.error()}});
    return {};
  }
  std::string file = path.empty() ? path::join(*home, ".quirel/config.yaml") : std::string(path);
  FileSettings read = readSettingsFile(file);
  auto chosenLevel = [&] { return levelOverride.empty() ? config.LogLevel : levelOverride; };
  if (read.outcome == FileSettings::Outcome::Failed ||
      (read.outcome == FileSettings::Outcome::NotFound && !path.empty())) {
    log::setupLogger(chosenLevel());
    std::string message = read.outcome == FileSettings::Outcome::Failed
                              ? read.message
                              : "settings file not found: " + file;
    log::error(message);
    return fail(message);
  }
  Status decoded = decode(read.values, defaultValues(*home), config);
  config.FileKeys.clear();
  for (const auto& [key, value] : read.values) config.FileKeys.push_back(key);
  log::setupLogger(chosenLevel());

  if (read.outcome == FileSettings::Outcome::NotFound) {
    log::debug("config not found, loading defaults", {{"path", file}});
  }
  if (!decoded) {
    log::error("could not unmarshal config", {{"file", file}, {"err", decoded.error()}});
  }
  warnAboutFile(read.values, config);
  return {};
}

std::string_view label(const Config& config, std::string_view name) {
  return settings::label(config.Lang, config.Labels, name);
}

bool setInFile(const Config& config, std::string_view key) {
  return std::find(config.FileKeys.begin(), config.FileKeys.end(), key) != config.FileKeys.end();
}

}  // namespace quirel
