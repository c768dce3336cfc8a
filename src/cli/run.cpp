#include "cli/run.h"

#include <algorithm>
#include <optional>

#include "cli/help.h"
#include "log/quote.h"

namespace quirel::cli {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The position of the first argument that is not a flag or a flag's value,
// as far as the command's own flags tell.
std::optional<size_t> firstWord(const Command& command, const std::vector<std::string>& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") return std::nullopt;
    if (arg.size() < 2 || arg[0] != '-') return i;
    FlagPtr flag;
    if (arg[1] == '-' && arg.find('=') == std::string::npos) {
      flag = command.findFlag(std::string_view(arg).substr(2));
    } else if (arg[1] != '-' && arg.size() == 2) {
      flag = command.findShorthand(arg[1]);
    }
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
    if (editDistance(want, name) <= 2 || (!want.empty() && name.starts_with(want))) {
      names.push_back(child->name);
    }
  }
  return names;
}

int runCommandTree(Command& root, const std::vector<std::string>& args, Io& io) {
  Command* command = &root;
  std::vector<std::string> rest = args;
  while (!command->children.empty()) {
    std::optional<size_t> at = firstWord(*command, rest);
    if (!at) break;
    Command* next = command->child(rest[*at]);
    if (!next) {
      if (command->runnable()) break;
      std::string message =
          "unknown command " + log::quote(rest[*at]) + " for " + log::quote(command->path());
      if (std::vector<std::string> similar = suggestionsFor(*command, rest[*at]);
          !similar.empty()) {
        message += "\n\nDid you mean this?\n";
        for (const std::string& name : similar) message += "\t" + name + "\n";
      }
      printError(io, message);
      io.err << "Run '" << command->path() << " --help' for usage.\n";
      return 1;
    }
    rest.erase(rest.begin() + static_cast<long>(*at));
    command = next;
  }

  Result<std::vector<std::string>> positional = parseFlags(*command, rest);
  if (!positional) {
    printError(io, positional.error().message);
    io.err << usageText(*command) << "\n";
    return 1;
  }
  if (command->getBool("help").value_or(false) || !command->runnable()) {
    io.out << helpText(*command);
    return 0;
  }
  const int count = static_cast<int>(positional->size());
  std::optional<std::string> countError;
  if (command->minArgs >= 0 && count < command->minArgs) {
    countError = "requires at least " + std::to_string(command->minArgs) +
                 " arg(s), only received " + std::to_string(count);
  } else if (command->maxArgs >= 0 && count > command->maxArgs) {
    countError = "accepts at most " + std::to_string(command->maxArgs) + " arg(s), received " +
                 std::to_string(count);
  }
  if (countError) {
    printError(io, *countError);
    io.err << usageText(*command) << "\n";
    return 1;
  }
  if (Status done = command->action(*command, *positional, io); !done) {
    printError(io, done.error().message);
    io.err << usageText(*command) << "\n";
    return 1;
  }
  return 0;
}

}  // namespace quirel::cli
