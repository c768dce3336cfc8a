#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "common/error.h"

// The command tree: commands with local and persistent (inherited) flags,
// one-letter shorthands, argument counts and an action.
namespace quirel::cli {

// What a shell completion offers for a flag's value.
enum class ValueHint { None, File, Directory, Words };

struct Flag {
  std::string name;
  char shorthand = 0;
  bool boolean = false;
  std::string usage;
  std::string defaultValue;          // "false" for booleans
  std::string value;                 // current value as text
  std::string valueName = "string";  // what help calls the value: --output directory
  ValueHint hint = ValueHint::None;
  std::vector<std::string>
      words;  // the only values accepted, in any letter case, for ValueHint::Words
  // Variables that hold the flag's value, kept in step with it.
  std::string* textTarget = nullptr;
  bool* boolTarget = nullptr;

  void set(const std::string& text);  // text already checked for booleans
};

using FlagPtr = std::shared_ptr<Flag>;

struct Io {
  std::ostream& out;
  std::ostream& err;
};

// How an action ended. An action logs its own failures, one line each, so
// the runner prints nothing more for them; usage follows only mistakes in
// the command line itself.
enum class Outcome { Succeeded, Failed };

struct Command;
using Action = std::function<Outcome(Command&, const std::vector<std::string>&, Io&)>;

struct Command {
  std::string name;
  std::string use;  // the usage line after the parent's path, e.g. "render" or "help [command]"
  std::string shortText;
  std::string longText;
  std::string examples;  // shown under "Examples:", each line as written
  int minArgs = -1;      // -1: no lower bound
  int maxArgs = -1;      // -1: no upper bound
  Action action;
  std::vector<FlagPtr> localFlags;
  std::vector<FlagPtr> persistentFlags;
  std::vector<std::unique_ptr<Command>> children;
  Command* parent = nullptr;

  Command& add(std::unique_ptr<Command> child);
  Flag& addFlag(Flag flag, bool persistent = false);

  bool runnable() const { return static_cast<bool>(action); }
  std::string path() const;  // "quirel render"
  const Command& root() const;
  Command* child(std::string_view childName) const;

  // Flags of this command: its own local and persistent ones, sorted by name.
  std::vector<FlagPtr> ownFlags() const;
  // Persistent flags of its ancestors, sorted by name.
  std::vector<FlagPtr> inheritedFlags() const;
  FlagPtr findFlag(std::string_view flagName) const;
  FlagPtr findShorthand(char shorthand) const;
  // A flag of this command or of any command below it, so that a flag can
  // come before the name of the command it belongs to.
  FlagPtr findFlagBelow(std::string_view flagName) const;
  FlagPtr findShorthandBelow(char shorthand) const;

  // Values by flag name, from all flags the command accepts.
  Result<std::string> getString(std::string_view flagName) const;
  Result<bool> getBool(std::string_view flagName) const;
};

// Parses flags and returns the positional arguments. Accepts --name value,
// --name=value, -n value, -nvalue, -n=value, grouped boolean shorthands,
// flags anywhere among the arguments, and "--" to end the flags.
Result<std::vector<std::string>> parseFlags(const Command& command,
                                            const std::vector<std::string>& args);

}  // namespace quirel::cli
