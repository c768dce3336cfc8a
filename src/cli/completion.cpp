/*
 * Writes the completion scripts for bash, zsh and fish as text, from the command tree alone. Each
 * generator walks the root and its children and turns names, flags and value hints into the syntax
 * of its shell, so a new flag or command shows up without changes here. The three share the small
 * helpers for flag lists, child names and quoting. Two levels below the root are covered. The
 * order of the emitted lines matters in places, because the shell runs them from top to bottom.
 */
#include "cli/completion.h"

#include <algorithm>

namespace quirel::cli {

namespace {

std::vector<FlagPtr> allFlags(const Command& command) {
  std::vector<FlagPtr> flags = command.ownFlags();
  std::vector<FlagPtr> inherited = command.inheritedFlags();
  flags.insert(flags.end(), inherited.begin(), inherited.end());
  return flags;
}

// Commands in the order the scripts list them: the root's children, then
// their children.
std::vector<const Command*> subCommands(const Command& root) {
  // All children come before the first grandchild, and deeper levels are not visited.
  std::vector<const Command*> out;
  for (const auto& child : root.children) out.push_back(child.get());
  for (size_t i = 0; i < root.children.size(); ++i) {
    for (const auto& grandchild : root.children[i]->children) out.push_back(grandchild.get());
  }
  return out;
}

// Judged by the argument count alone: a runnable command that demands an argument. The default
// minArgs of -1, no lower bound, does not qualify.
bool takesMarkdown(const Command& command) {
  return command.runnable() && command.minArgs >= 1;
}

std::string childNames(const Command& command) {
  std::string names;
  for (const auto& child : command.children) names += (names.empty() ? "" : " ") + child->name;
  return names;
}

std::string singleQuoted(std::string_view text) {
  std::string out = "'";
  // A single quote cannot be escaped inside single quotes, so the string is closed, an escaped
  // quote added and the string reopened: it's becomes 'it'\''s'.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

// Names arrive one per line and are added one by one, so that a name with
// blanks stays one word; the filenames option makes the shell quote them.
constexpr const char* kBashHelpers =
    "__quirel_add() {\n"
    "    local IFS=$'\\n' name\n"
    "    compopt -o filenames 2>/dev/null\n"
    "    for name in $(compgen \"$1\" -- \"$2\"); do COMPREPLY+=(\"$name\"); done\n"
    "}\n"
    "__quirel_markdown() {\n"
    "    local IFS=$'\\n' name lower\n"
    "    compopt -o filenames 2>/dev/null\n"
    "    for name in $(compgen -f -- \"$1\"); do\n"
    "        lower=\"${name,,}\"\n"
    "        if [[ -d \"$name\" || \"$lower\" == *.md || \"$lower\" == *.markdown ]]; then\n"
    "            COMPREPLY+=(\"$name\")\n"
    "        fi\n"
    "    done\n"
    "}\n";

std::string bashCompletion(const Command& root) {
  const std::string name = root.name;
  std::string s = "# bash completion for " + name + "\n" + kBashHelpers + "_" + name + "() {\n";
  s += "    local cur=\"${COMP_WORDS[COMP_CWORD]}\" prev=\"${COMP_WORDS[COMP_CWORD-1]}\"\n";
  s += "    local command=\"\" i\n    COMPREPLY=()\n";
  // Stops before the word under the cursor, so a half-typed name is not taken for a command.
  s += "    for ((i = 1; i < COMP_CWORD; i++)); do\n        case \"${COMP_WORDS[i]}\" in\n";
  std::vector<const Command*> commands = subCommands(root);
  std::string alternatives;
  for (const auto& child : root.children)
    alternatives += (alternatives.empty() ? "" : "|") + child->name;
  s += "            " + alternatives + ")\n";
  // The first name found starts the command and a second one is appended after a blank; the test
  // for a blank keeps it at two words.
  s += "                if [[ -z \"$command\" ]]; then command=\"${COMP_WORDS[i]}\"; "
       "elif [[ \"$command\" != *\" \"* ]]; then command=\"$command ${COMP_WORDS[i]}\"; fi ;;\n";
  s += "        esac\n    done\n";
  s += "    case \"$prev\" in\n";
  // Flag names already written. A shell case runs the first pattern that matches, so a second
  // entry for an inherited flag would be dead text.
  std::vector<std::string> seen;
  std::vector<const Command*> withRoot{&root};
  withRoot.insert(withRoot.end(), commands.begin(), commands.end());
  for (const Command* command : withRoot) {
    for (const FlagPtr& flag : allFlags(*command)) {
      // Booleans are skipped because no value follows them; the word after one is completed as
      // usual.
      if (flag->boolean || std::find(seen.begin(), seen.end(), flag->name) != seen.end()) continue;
      seen.push_back(flag->name);
      std::string pattern;
      if (flag->shorthand) pattern = std::string("-") + flag->shorthand;
      // With a shorthand the pattern reads "-o|--output", without one just "--output".
      pattern += (pattern.empty() ? "" : "|") + ("--" + flag->name);
      std::string reply;
      if (flag->hint == ValueHint::Directory) {
        reply = "__quirel_add -d \"$cur\"";
      } else if (flag->hint == ValueHint::Words) {
        std::string words;
        for (const std::string& w : flag->words) words += (words.empty() ? "" : " ") + w;
        reply = "COMPREPLY=($(compgen -W \"" + words + "\" -- \"$cur\"))";
      } else {
        // A flag with no hint gets file names too, not only one marked as File.
        reply = "__quirel_add -f \"$cur\"";
      }
      // The return matters: while a flag's value is being typed, neither flags nor command names
      // are offered.
      s += "        " + pattern + ") " + reply + "; return ;;\n";
    }
  }
  s += "    esac\n    local flags=\"\" words=\"\" files=\"\"\n    case \"$command\" in\n";
  // Writes one branch of the case on the command typed so far. The label goes in as it is, so the
  // caller must quote one that is empty or holds a blank.
  auto caseFor = [&](const std::string& label, const Command& command) {
    std::string flags;
    for (const FlagPtr& flag : allFlags(command)) {
      // Each flag adds its short form, if it has one, and then its long form, as in "-o --output
      // --strict", which compgen splits at the blanks.
      if (flag->shorthand) flags += (flags.empty() ? "-" : " -") + std::string(1, flag->shorthand);
      flags += (flags.empty() ? "--" : " --") + flag->name;
    }
    s += "        " + label + ") flags=\"" + flags + "\"";
    if (!command.children.empty()) s += "; words=\"" + childNames(command) + "\"";
    // The help command takes the names of the root's children as its words; this assignment comes
    // after that for its own children and so replaces it.
    if (command.name == "help") s += "; words=\"" + childNames(root) + "\"";
    if (takesMarkdown(command)) s += "; files=1";
    s += " ;;\n";
  };
  // The empty label is the state before any command has been typed.
  caseFor("\"\"", root);
  for (const Command* command : commands) {
    std::string label = command->parent == &root
                            ? command->name
                            : "\"" + command->parent->name + " " + command->name + "\"";
    caseFor(label, *command);
  }
  s += "    esac\n";
  // A word that starts with a dash is completed from the flags alone, and the return keeps names
  // and files out of the list.
  s += "    if [[ \"$cur\" == -* ]]; then COMPREPLY=($(compgen -W \"$flags\" -- \"$cur\")); "
       "return; fi\n";
  // Must come before the Markdown helper: this line replaces COMPREPLY, while the helper appends
  // to it.
  s += "    COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n";
  s += "    if [[ -n \"$files\" ]]; then __quirel_markdown \"$cur\"; fi\n";
  s += "}\ncomplete -F _" + name + " " + name + "\n";
  return s;
}

std::string zshCompletion(const Command& root) {
  const std::string name = root.name;
  // Brackets enclose the description and colons separate the fields in a zsh option spec, so both
  // need a backslash inside usage text. The name:description entries of describe need the same for
  // colons.
  auto escape = [](std::string_view text) {
    std::string out;
    for (char c : text) {
      if (c == '[' || c == ']' || c == ':') out += '\\';
      out += c;
    }
    return out;
  };
  // Writes one option spec per flag, each line ending in a backslash. The caller must therefore
  // add a last argument line, or the command would run on into whatever follows.
  auto specs = [&](const Command& command) {
    std::string out;
    for (const FlagPtr& flag : allFlags(command)) {
      std::string description = "[" + escape(flag->usage) + "]";
      std::string value;
      if (!flag->boolean) {
        if (flag->hint == ValueHint::Directory)
          value = ":directory:_files -/";
        else if (flag->hint == ValueHint::Words) {
          // The words become a fixed list in parentheses; the blank left after the last one does
          // no harm to it.
          value = ":value:(";
          for (const std::string& w : flag->words) value += w + " ";
          value += ")";
        } else
          value = ":file:_files";
      }
      std::string names;
      if (flag->shorthand) names += std::string("-") + flag->shorthand;
      names += (names.empty() ? "--" : " --") + flag->name;
      // A blank in names means that the flag has both forms.
      if (names.find(' ') != std::string::npos) {
        // For -o and --output this gives '(-o --output)'{-o,--output}'[...]'. The braces stand
        // outside the quotes so that zsh expands them into two specs, and the list in parentheses
        // stops offering one form once the other is typed.
        out += "      '(" + names + ")'{" + std::string("-") + flag->shorthand + ",--" +
               flag->name + "}" + singleQuoted(description + value) + " \\\n";
      } else {
        out += "      " + singleQuoted(names + description + value) + " \\\n";
      }
    }
    return out;
  };
  auto describe = [&](const Command& command, const std::string& what) {
    std::string out = "      local -a entries=(\n";
    for (const auto& child : command.children) {
      out += "        " + singleQuoted(child->name + ":" + escape(child->shortText)) + "\n";
    }
    return out + "      )\n      _describe -t commands " + singleQuoted(what) + " entries\n";
  };
  std::string s = "#compdef " + name + "\n# zsh completion for " + name + "\n_" + name + "() {\n";
  s += "  local curcontext=\"$curcontext\" state line\n  typeset -A opt_args\n";
  s += "  _arguments -C \\\n" + specs(root);
  // The first word is completed as a command. The double colon narrows the words to the remaining
  // arguments, so the nested _arguments calls see the sub-command as their first word.
  s += "      '1: :->command' '*:: :->args' && return\n";
  s += "  case $state in\n    command)\n" + describe(root, name + " command") + "      ;;\n";
  s += "    args)\n      case $line[1] in\n";
  for (const auto& child : root.children) {
    s += "        " + child->name + ")\n";
    // A command with children offers their names and no flags; help offers the root's commands;
    // the others offer their flags and arguments.
    if (!child->children.empty()) {
      s += describe(*child, child->name + " command");
    } else if (child->name == "help") {
      s += describe(root, "command");
    } else {
      s += "          _arguments \\\n" + specs(*child);
      // Ends the continued lines from specs. The (#i) makes the pattern match extensions in any
      // letter case.
      s += takesMarkdown(*child) ? "      '*:markdown file:_files -g \"*.(#i)(md|markdown)\"'\n"
                                 : "      '*: :'\n";
    }
    s += "          ;;\n";
  }
  s += "      esac\n      ;;\n  esac\n}\n";
  // Serves both ways of loading: run as an autoloaded function the script completes at once, while
  // sourced it only registers the function with compdef.
  s += "if [[ \"$funcstack[1]\" == \"_" + name + "\" ]]; then _" + name +
       " \"$@\"; else compdef _" + name + " " + name + "; fi\n";
  return s;
}

std::string fishCompletion(const Command& root) {
  const std::string name = root.name;
  std::string s = "# fish completion for " + name + "\n";
  // Markdown files in any letter case, and folders to descend into.
  s += "function __" + name +
       "_markdown\n"
       "    for candidate in (__fish_complete_path (commandline -ct))\n"
       "        set -l name (string split -m1 \\t -- $candidate)[1]\n"
       "        if string match -qr '/$' -- $name; or string match -qri '\\.(md|markdown)$' -- "
       "$name\n"
       "            echo $name\n"
       "        end\n"
       "    end\n"
       "end\n";
  // Turns off file names as the general default; flags that take files turn them on again with -F.
  s += "complete -c " + name + " -f\n";
  // Writes a line for each own flag of the command it is given, with condition placed after the
  // program name. The condition must be empty or start with a blank.
  auto flagLines = [&](const Command& command, const std::string& condition) {
    for (const FlagPtr& flag : command.ownFlags()) {
      std::string line = "complete -c " + name + condition;
      // fish wants the names without dashes: -s o -l output.
      if (flag->shorthand) line += std::string(" -s ") + flag->shorthand;
      line += " -l " + flag->name;
      if (!flag->boolean) {
        if (flag->hint == ValueHint::Directory)
          line += " -x -a '(__fish_complete_directories)'";
        else if (flag->hint == ValueHint::Words) {
          std::string words;
          for (const std::string& w : flag->words) words += (words.empty() ? "" : " ") + w;
          // -x demands a value and keeps file names out, so only the listed words are offered.
          line += " -x -a " + singleQuoted(words);
        } else
          line += " -r -F";
      }
      s += line + " -d " + singleQuoted(flag->usage) + "\n";
    }
  };
  // Persistent flags apply everywhere, the root's help flag too; the root's
  // other flags only before a sub-command.
  for (const FlagPtr& flag : root.ownFlags()) {
    // Compares pointers, which works because ownFlags returns the same shared flags that
    // persistentFlags holds.
    const bool everywhere =
        flag->name == "help" || std::find(root.persistentFlags.begin(), root.persistentFlags.end(),
                                          flag) != root.persistentFlags.end();
    // A temporary command with a single flag, so that flagLines can give each flag a condition of
    // its own.
    Command only;
    only.localFlags = {flag};
    flagLines(only, everywhere ? "" : " -n __fish_use_subcommand");
  }
  for (const auto& child : root.children) {
    s += "complete -c " + name + " -n __fish_use_subcommand -a " + child->name + " -d " +
         singleQuoted(child->shortText) + "\n";
  }
  for (const auto& child : root.children) {
    // Holds once the command's name is on the line, which limits the entries below to that
    // command.
    const std::string when = " -n '__fish_seen_subcommand_from " + child->name + "'";
    // Takes the local flags only: the root's persistent ones were written above without a
    // condition and would appear twice.
    std::vector<FlagPtr> local = child->localFlags;
    for (const FlagPtr& flag : local) {
      // Left out for the same reason: the root's help flag is written above for every command.
      if (flag->name == "help") continue;
      Command only;
      only.localFlags = {flag};
      flagLines(only, when);
    }
    for (const auto& grandchild : child->children) {
      s += "complete -c " + name + when + " -a " + grandchild->name + " -d " +
           singleQuoted(grandchild->shortText) + "\n";
    }
    if (child->name == "help") {
      for (const auto& topic : root.children) {
        s += "complete -c " + name + when + " -a " + topic->name + "\n";
      }
    }
    if (takesMarkdown(*child)) {
      // -k keeps the order in which the helper prints the names. The function name must match the
      // one defined at the top of the script, which is built from the same root name.
      s += "complete -c " + name + when + " -k -a '(__" + name + "_markdown)'\n";
    }
  }
  return s;
}

}  // namespace quirel::cli
