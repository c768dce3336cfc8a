/*
 * Holds the command tree and reads the command line against it. Each command keeps its flags
 * behind shared pointers, so the lists built for lookup refer to the same Flag objects, and a
 * value assigned by parseFlags is what getString and getBool return later. Lookup goes through a
 * command's own flags, then the persistent flags of its ancestors. The tree must therefore be
 * linked through add before inherited flags can be found.
 */
#include "cli/command.h"

#include <algorithm>

#include "log/quote.h"
#include "settings/decode.h"

namespace quirel::cli {

void Flag::set(const std::string& text) {
  value = text;
  if (textTarget) *textTarget = text;
  // Text that is no boolean literal becomes false here without an error; assign rejects such text
  // before it gets this far.
  if (boolTarget) *boolTarget = settings::parseBoolLiteral(text).value_or(false);
}

// Takes ownership and links the child to this command. The returned reference stays valid when
// more children are added, as the vector moves the pointers and not the commands.
Command& Command::add(std::unique_ptr<Command> child) {
  child->parent = this;
  children.push_back(std::move(child));
  return *children.back();
}

Flag& Command::addFlag(Flag flag, bool persistent) {
  auto shared = std::make_shared<Flag>(std::move(flag));
  // Sets the default at once, so variables bound to the flag are overwritten with it even if the
  // flag is never given.
  shared->set(shared->defaultValue);
  (persistent ? persistentFlags : localFlags).push_back(shared);
  return *shared;
}

std::string Command::path() const {
  return parent ? parent->path() + " " + name : name;
}

const Command& Command::root() const {
  return parent ? parent->root() : *this;
}

Command* Command::child(std::string_view childName) const {
  for (const auto& c : children) {
    if (c->name == childName) return c.get();
  }
  return nullptr;
}

namespace {
void sortByName(std::vector<FlagPtr>& flags) {
  std::sort(flags.begin(), flags.end(),
            [](const FlagPtr& a, const FlagPtr& b) { return a->name < b->name; });
}
}  // namespace

std::vector<FlagPtr> Command::ownFlags() const {
  // Copies pointers, not flags: sorting leaves the stored order alone, while changes to a flag are
  // seen everywhere.
  std::vector<FlagPtr> flags = localFlags;
  flags.insert(flags.end(), persistentFlags.begin(), persistentFlags.end());
  sortByName(flags);
  return flags;
}

std::vector<FlagPtr> Command::inheritedFlags() const {
  std::vector<FlagPtr> flags;
  // Starts at the parent, since this command's own persistent flags are already in ownFlags.
  for (const Command* up = parent; up; up = up->parent) {
    flags.insert(flags.end(), up->persistentFlags.begin(), up->persistentFlags.end());
  }
  sortByName(flags);
  return flags;
}

FlagPtr Command::findFlag(std::string_view flagName) const {
  // Own flags come first, so they hide an inherited flag of the same name.
  for (const auto& list : {ownFlags(), inheritedFlags()}) {
    for (const FlagPtr& f : list) {
      if (f->name == flagName) return f;
    }
  }
  return nullptr;
}

// A flag without a shorthand holds 0, so the character asked for must not be 0.
FlagPtr Command::findShorthand(char shorthand) const {
  for (const auto& list : {ownFlags(), inheritedFlags()}) {
    for (const FlagPtr& f : list) {
      if (f->shorthand == shorthand) return f;
    }
  }
  return nullptr;
}

// Searches depth first, and this command with its ancestors before its children; if several
// sub-commands share a name, the first one added wins.
FlagPtr Command::findFlagBelow(std::string_view flagName) const {
  if (FlagPtr flag = findFlag(flagName)) return flag;
  for (const auto& child : children) {
    if (FlagPtr flag = child->findFlagBelow(flagName)) return flag;
  }
  return nullptr;
}

FlagPtr Command::findShorthandBelow(char shorthand) const {
  if (FlagPtr flag = findShorthand(shorthand)) return flag;
  for (const auto& child : children) {
    if (FlagPtr flag = child->findShorthandBelow(shorthand)) return flag;
  }
  return nullptr;
}

Result<std::string> Command::getString(std::string_view flagName) const {
  FlagPtr flag = findFlag(flagName);
  if (!flag) return fail("flag accessed but not defined: " + std::string(flagName));
  if (flag->boolean) return fail("trying to get string value of flag of type bool");
  return flag->value;
}

Result<bool> Command::getBool(std::string_view flagName) const {
  FlagPtr flag = findFlag(flagName);
  if (!flag) return fail("flag accessed but not defined: " + std::string(flagName));
  if (!flag->boolean) return fail("trying to get bool value of flag of type string");
  return settings::parseBoolLiteral(flag->value).value_or(false);
}

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  // Sizes are compared first because std::equal reads as many characters from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

Status invalid(const Flag& flag, const std::string& value, const std::string& why) {
  std::string shown =
      flag.shorthand ? std::string("-") + flag.shorthand + ", --" + flag.name : "--" + flag.name;
  return fail("invalid argument " + log::quote(value) + " for " + log::quote(shown) +
              " flag: " + why);
}

// Leaves the flag unchanged when the value is refused.
Status assign(Flag& flag, const std::string& value) {
  if (flag.boolean && !settings::parseBoolLiteral(value)) {
    return invalid(flag, value, "not a boolean (true or false)");
  }
  if (flag.hint == ValueHint::Words) {
    for (const std::string& word : flag.words) {
      if (sameIgnoringCase(word, value)) {
        // Stores the listed spelling, not the typed one, so later comparisons can be exact: with
        // "light" listed, "LIGHT" is kept as "light".
        flag.set(word);
        return {};
      }
    }
    std::string choices;
    for (size_t i = 0; i < flag.words.size(); ++i) {
      // Three words a, b and c read "a, b or c".
      if (i > 0) choices += i + 1 == flag.words.size() ? " or " : ", ";
      choices += flag.words[i];
    }
    return invalid(flag, value, "must be " + choices);
  }
  flag.set(value);
  return {};
}

}  // namespace

// Flags are set as they are met, so an error further on leaves the earlier ones changed. A flag
// given twice keeps its last value.
Result<std::vector<std::string>> parseFlags(const Command& command,
                                            const std::vector<std::string>& args) {
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty argument count as positional.
    if (arg.size() < 2 || arg[0] != '-') {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      positional.insert(positional.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    }
    const bool hasNext = i + 1 < args.size();
    if (arg[1] == '-') {
      std::string name = arg.substr(2);
      if (name.empty() || name[0] == '-' || name[0] == '=') return fail("bad flag syntax: " + arg);
      // Splits at the first equals sign, so the value may contain more: "--name=a=b" gives "a=b".
      // "--name=" gives an empty value, which still counts as given.
      size_t equals = name.find('=');
      std::optional<std::string> value;
      if (equals != std::string::npos) {
        value = name.substr(equals + 1);
        name.resize(equals);
      }
      FlagPtr flag = command.findFlag(name);
      if (!flag) return fail("unknown flag: --" + name);
      // A boolean never takes the next argument: in "--name false", "false" stays positional.
      // Turning it off needs "--name=false".
      if (!value && flag->boolean) value = "true";
      // The next argument is taken whatever it looks like, even with a leading dash, and ++i keeps
      // it from being read again.
      if (!value && hasNext) value = args[++i];
      if (!value) return fail("flag needs an argument: " + arg);
      if (Status ok = assign(*flag, *value); !ok) return std::unexpected(ok.error());
      continue;
    }
    // One or more shorthands: booleans group, a text flag takes the rest
    // of the argument or the next one.
    std::string shorthands = arg.substr(1);
    // With a boolean a and a text flag b, "-abfile" sets a to true, then gives "file" to b.
    while (!shorthands.empty()) {
      char c = shorthands[0];
      FlagPtr flag = command.findShorthand(c);
      if (!flag) {
        return fail("unknown shorthand flag: " + log::quote(std::string(1, c)) + " in -" +
                    shorthands);
      }
      std::string value;
      std::string rest = shorthands.substr(1);
      if (rest.size() >= 2 && rest[0] == '=') {
        value = rest.substr(1);
        rest.clear();
      } else if (flag->boolean) {
        value = "true";
      } else if (!rest.empty()) {
        value = rest;
        rest.clear();
      } else if (hasNext) {
        value = args[++i];
      } else {
        return fail("flag needs an argument: " + log::quote(std::string(1, c)) + " in -" +
                    shorthands);
      }
      if (Status ok = assign(*flag, value); !ok) return std::unexpected(ok.error());
      // Empty once a value has used up the argument, which ends the loop; after a grouped boolean
      // it holds the letters still to read.
      shorthands = rest;
    }
  }
  return positional;
}

}  // namespace quirel::cli
