/*
 * Finds the command that the arguments name, parses its flags and runs its action. runCommandTree
 * goes down one level per command word, using firstWord to tell words from flags and their values,
 * and only then parses what is left. Help goes to io.out with status 0, while usage errors go to
 * io.err with status 1.
 */
#include "cli/run.h"

#include <algorithm>
#include <optional>

#include "cli/help.h"
#include "common/edit_distance.h"
#include "log/quote.h"

namespace quirel::cli {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The position of the first argument that is not a flag or a flag's value.
// A flag of a command further down counts too, so "-o out render" skips
// the value "out" although -o belongs to render.
std::optional<size_t> firstWord(const Command& command, const std::vector<std::string>& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") return std::nullopt;
    // A lone "-" or an empty argument counts as a word, not as a flag.
    if (arg.size() < 2 || arg[0] != '-') return i;
    FlagPtr flag;
    if (arg[1] == '-' && arg.find('=') == std::string::npos) {
      flag = command.findFlagBelow(std::string_view(arg).substr(2));
    } else if (arg[1] != '-' && arg.size() == 2) {
      flag = command.findShorthandBelow(arg[1]);
    }
    // Only a known text flag given as "--name" or "-x" takes the next argument; "--name=v" and
    // "-xv" hold their value already, and unknown flags skip nothing.
    if (flag && !flag->boolean) ++i;
  }
  return std::nullopt;
}

void printError(Io& io, const std::string& message) {
  io.err << "Error: " << message << "\n";
}

}  // namespace

std::vector<std::string> suggestionsFor(const Command& command, std::string_view typed) {
  std::vector<std::string> names;
  const std::string want = lower(typed);
  for (const auto& child : command.children) {
    const std::string name = lower(child->name);
    // "rnder" is one edit away from "render"; "re" is four away but matches as a prefix. An empty
    // word is kept out of the prefix test, since every name starts with it.
    if (editDistance(want, name) <= 2 || (!want.empty() && name.starts_with(want))) {
      names.push_back(child->name);
    }
  }
  return names;
}

void reportUnknownCommand(const Command& parent, const std::string& word, Io& io) {
  std::string message = "unknown command " + log::quote(word) + " for " + log::quote(parent.path());
  if (std::vector<std::string> similar = suggestionsFor(parent, word); !similar.empty()) {
    message += "\n\nDid you mean this?\n";
    for (const std::string& name : similar) message += "\t" + name + "\n";
  }
  printError(io, message);
  io.err << "Run '" << parent.path() << " --help' for usage.\n";
}

int runCommandTree(Command& root, const std::vector<std::string>& args, Io& io) {
  Command* command = &root;
  std::vector<std::string> rest = args;
  while (!command->children.empty()) {
    std::optional<size_t> at = firstWord(*command, rest);
    if (!at) break;
    Command* next = command->child(rest[*at]);
    if (!next) {
      // A runnable command with sub-commands takes an unknown word as its own argument.
      if (command->runnable()) break;
      reportUnknownCommand(*command, rest[*at], io);
      return 1;
    }
    // Only the command word goes; flags before it stay for the final command, so "-o out render x"
    // leaves "-o out x".
    rest.erase(rest.begin() + static_cast<long>(*at));
    command = next;
  }

  Result<std::vector<std::string>> positional = parseFlags(*command, rest);
  if (!positional) {
    printError(io, positional.error().message);
    io.err << usageText(*command) << "\n";
    return 1;
  }
  // "--version" on the root does what the version command does.
  if (command->getBool("version").value_or(false)) {
    if (Command* version = command->child("version")) command = version;
  }
  // This comes before the argument count is checked, so --help works without the required
  // arguments. A command that only groups others shows its help too.
  if (command->getBool("help").value_or(false) || !command->runnable()) {
    io.out << helpText(*command);
    return 0;
  }
  // Signed, to compare with limits where a negative value means no limit. With both limits at 1,
  // no argument gives "requires at least 1" and two give "accepts exactly 1".
  const int count = static_cast<int>(positional->size());
  std::optional<std::string> countError;
  if (command->minArgs >= 0 && count < command->minArgs) {
    countError = "requires at least " + std::to_string(command->minArgs) +
                 " arg(s), only received " + std::to_string(count);
  } else if (command->maxArgs >= 0 && count > command->maxArgs) {
    countError = (command->maxArgs == command->minArgs ? "accepts exactly " : "accepts at most ") +
                 std::to_string(command->maxArgs) + " arg(s), received " + std::to_string(count);
  }
  if (countError) {
    printError(io, *countError);
    io.err << usageText(*command) << "\n";
    return 1;
  }
  // A failed action only sets the status here; no message is printed for it.
  return command->action(*command, *positional, io) == Outcome::Succeeded ? 0 : 1;
}

}  // namespace quirel::cli
