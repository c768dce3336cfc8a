#pragma once

#include "cli/command.h"

namespace quirel::cli {

// Reads the settings file named by the root's `config` flag (or the
// default one), configures the console logger, then lets the `ast`,
// `output directory` and `online-fonts` flags override their settings.
void initConfig(const Command& root);

}  // namespace quirel::cli
