#pragma once

#include <optional>

#include "cli/command.h"
#include "settings/config.h"

namespace quirel::cli {

// Reads the settings file named by the root's `config` flag (or the
// default one), configures the console logger (-q and -v over log_level),
// then lets the `ast`, `output` and `online-fonts` flags override
// their settings. None when the settings file is unusable; the reason has
// been logged.
std::optional<Config> initConfig(const Command& root);

}  // namespace quirel::cli
