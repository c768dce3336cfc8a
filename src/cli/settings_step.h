#pragma once

#include "cli/command.h"

namespace quirel::cli {

// Reads the settings file named by the root's `config` flag (or the
// default one), configures the console logger (-q and -v over log_level),
// then lets the `ast`, `output` and `online-fonts` flags override
// their settings. False when the settings file is unusable; the reason has
// been logged.
bool initConfig(const Command& root);

}  // namespace quirel::cli
