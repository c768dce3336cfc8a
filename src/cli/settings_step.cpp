#include "cli/settings_step.h"

#include <charconv>
#include <optional>

#include "cli/tree.h"
#include "log/log.h"
#include "settings/config.h"

namespace quirel::cli {

namespace {

// The level the flags ask for, empty when they leave it to log_level.
std::string_view levelFromFlags(const Command& root) {
  if (root.getBool("verbose").value_or(false)) return "debug";
  if (root.getBool("quiet").value_or(false)) return "error";
  return {};
}

// --jobs: digits only, and few enough to be threads.
std::optional<unsigned> threadCount(std::string_view text) {
  unsigned count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || count > 1024) {
    return std::nullopt;
  }
  return count;
}

}  // namespace

std::optional<Config> initConfig(const Command& root) {
  Config config;
  Result<std::string> path = root.getString("config");
  if (!path) {
    log::error("failed to get config flag", {{"err", path.error()}});
    return config;
  }
  if (!InitConfig(config, *path, levelFromFlags(root))) return std::nullopt;

  const FlagVariables& flags = flagVariables();
  config.ShowAST = flags.ast;
  log::debug("config", {{"show_ast", config.ShowAST}});
  if (flags.noNotes && flags.withNotes) {
    log::error("--no-notes and --with-notes cannot be combined");
    return std::nullopt;
  }
  // Notes are the speaker's: a PDF, which is made to be handed on, leaves
  // them out unless asked to print them.
  config.LeaveOutNotes = flags.noNotes || (flags.pdf && !flags.withNotes);
  config.PrintNotes = flags.withNotes;
  if (auto jobs = threadCount(flags.jobs)) {
    config.Jobs = *jobs;
  } else {
    log::error("--jobs takes a whole number of threads, 0 for one per core",
               {{"value", flags.jobs}});
    return std::nullopt;
  }
  if (!flags.outputDirectory.empty()) config.OutputDirectory = flags.outputDirectory;
  log::debug("config", {{"output_directory", config.OutputDirectory}});

  Result<bool> onlineFonts = root.getBool("online-fonts");
  if (!onlineFonts) {
    log::error("failed to get online-fonts flag", {{"err", onlineFonts.error()}});
    return config;
  }
  if (*onlineFonts) config.EmbedFonts = false;
  log::debug("config", {{"embed_fonts", config.EmbedFonts}});
  return config;
}

}  // namespace quirel::cli
