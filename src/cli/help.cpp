/*
 * Builds the plain help text for one command of the tree. helpText puts the description above
 * usageText, which lays out usage lines, examples, sub-commands and flags and takes its flag
 * tables from flagUsages. Nothing is printed here: the functions read the Command and return a
 * string.
 */
#include "cli/help.h"

#include <algorithm>

#include "log/quote.h"

namespace quirel::cli {

namespace {

std::string trimTrailingSpace(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

std::string useLine(const Command& command) {
  // Below the root the parent's path goes in front, so `use` has to begin with the command's own
  // name.
  std::string line = command.parent ? command.parent->path() + " " + command.use : command.use;
  bool hasFlags = !command.ownFlags().empty() || !command.inheritedFlags().empty();
  if (hasFlags && line.find("[flags]") == std::string::npos) line += " [flags]";
  return line;
}

}  // namespace

std::string flagUsages(const std::vector<FlagPtr>& flags) {
  std::vector<std::pair<std::string, std::string>> rows;
  size_t width = 0;
  for (const FlagPtr& flag : flags) {
    // Six spaces stand in for "  -x, ", so the long names line up with or without a shorthand.
    std::string left = flag->shorthand ? std::string("  -") + flag->shorthand + ", --" + flag->name
                                       : "      --" + flag->name;
    if (!flag->boolean) left += " " + flag->valueName;
    std::string right = flag->usage;
    if (!flag->boolean && !flag->defaultValue.empty()) {
      right += " (default " + log::quote(flag->defaultValue) + ")";
    }
    width = std::max(width, left.size());
    rows.emplace_back(std::move(left), std::move(right));
  }
  std::string out;
  for (auto& [left, right] : rows) {
    out += left;
    // The widest row gets three spaces and the others are filled up to it: with a width of 20, a
    // left part of 14 characters gets 20 - 14 + 3 = 9.
    out.append(width - left.size() + 3, ' ');
    out += right;
    out += '\n';
  }
  return out;
}

std::string usageText(const Command& command) {
  std::string out = "Usage:";
  const bool hasChildren = !command.children.empty();
  if (command.runnable()) out += "\n  " + useLine(command);
  if (hasChildren) out += "\n  " + command.path() + " [command]";
  if (!command.examples.empty()) out += "\n\nExamples:\n" + command.examples;
  if (hasChildren) {
    std::vector<const Command*> children;
    // The least width of the name column: "render" (6) gets 5 spaces of padding plus 1, and a name
    // longer than 11 widens the column for all.
    size_t padding = 11;
    for (const auto& child : command.children) {
      children.push_back(child.get());
      padding = std::max(padding, child->name.size());
    }
    std::sort(children.begin(), children.end(),
              [](const Command* a, const Command* b) { return a->name < b->name; });
    out += "\n\nAvailable Commands:";
    for (const Command* child : children) {
      out += "\n  " + child->name + std::string(padding - child->name.size(), ' ') + " " +
             child->shortText;
    }
  }
  if (std::vector<FlagPtr> own = command.ownFlags(); !own.empty()) {
    // flagUsages ends each row with a newline; without the trim the next section's "\n\n" would
    // leave two blank lines.
    out += "\n\nFlags:\n" + trimTrailingSpace(flagUsages(own));
  }
  if (std::vector<FlagPtr> inherited = command.inheritedFlags(); !inherited.empty()) {
    out += "\n\nGlobal Flags:\n" + trimTrailingSpace(flagUsages(inherited));
  }
  if (hasChildren) {
    out +=
        "\n\nUse \"" + command.path() + " [command] --help\" for more information about a command.";
  }
  out += '\n';
  return out;
}

std::string helpText(const Command& command) {
  const std::string& description = command.longText.empty() ? command.shortText : command.longText;
  std::string out;
  if (!description.empty()) out = trimTrailingSpace(description) + "\n\n";
  return out + usageText(command);
}

}  // namespace quirel::cli
