#pragma once

#include <string>
#include <vector>

#include "cli/command.h"

namespace quirel::cli {

// Finds the command named by the arguments, parses its flags, checks its
// argument count and runs its action. Help goes to io.out, errors and
// usage after them to io.err. Returns the exit status.
int runCommandTree(Command& root, const std::vector<std::string>& args, Io& io);

// Sub-commands whose name is within two edits of the typed word, or
// starts with it, ignoring case.
std::vector<std::string> suggestionsFor(const Command& command, std::string_view typed);

// The "Error: unknown command" lines for a word that names no sub-command of
// `parent`, with the similar names and where to find the usage.
void reportUnknownCommand(const Command& parent, const std::string& word, Io& io);

}  // namespace quirel::cli
