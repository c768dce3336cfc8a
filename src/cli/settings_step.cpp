#include "cli/settings_step.h"

#include "cli/tree.h"
#include "log/log.h"
#include "settings/config.h"

namespace quirel::cli {

void initConfig(const Command& root) {
  Result<std::string> path = root.getString("config");
  if (!path) {
    log::error("failed to get config flag", {{"err", path.error()}});
    return;
  }
  InitConfig(*path);

  const FlagVariables& flags = flagVariables();
  config.ShowAST = flags.ast;
  log::debug("config", {{"show_ast", config.ShowAST}});
  if (!flags.outputDirectory.empty()) config.OutputDirectory = flags.outputDirectory;
  log::debug("config", {{"output_directory", config.OutputDirectory}});

  Result<bool> onlineFonts = root.getBool("online-fonts");
  if (!onlineFonts) {
    log::error("failed to get online-fonts flag", {{"err", onlineFonts.error()}});
    return;
  }
  if (*onlineFonts) config.EmbedFonts = false;
  log::debug("config", {{"embed_fonts", config.EmbedFonts}});
}

}  // namespace quirel::cli
