#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "settings/config.h"

// `--watch` and `--serve` on render and bind: the long-running forms of the
// two commands.
namespace quirel::cli {

// Adds --watch, --serve, --port, --host and --open to the command.
void addLiveFlags(Command& command);

// Runs the command's long-running form when one of its flags asks for it;
// nothing when neither does. `documents` are render's files or bind's index.
std::optional<Status> runLive(Command& command, const Config& config,
                              const std::vector<std::string>& documents, bool collection);

}  // namespace quirel::cli
