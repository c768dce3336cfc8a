/*
 * Writes a manual page in roff from the command tree. manualPage emits the sections in order and
 * gathers the runnable commands once, for the synopsis, the command sections and the examples.
 * Help texts pass through roffParagraphs and shorter strings through roff, so that their
 * characters are not read as markup. Sorting the children by name keeps the page independent of
 * the order in which commands were added.
 */
#include "cli/manual.h"

#include <algorithm>
#include <ranges>

#include "settings/decode.h"
#include "settings/labels.h"

namespace quirel::cli {

namespace {

// Text as roff shows it: backslashes and hyphens escaped, and no line that
// starts with a control character.
std::string roff(std::string_view text) {
  std::string out;
  bool lineStart = true;
  for (char c : text) {
    // A line starting with a dot or an apostrophe would be taken as a roff request; "\&" prints
    // nothing but keeps it text. The start of the string counts as a line start, which does no
    // harm when the result lands in mid-line.
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      // A bare hyphen may be typeset as a typographic one; "\-" keeps flags such as --config
      // copyable.
      out += "\\-";
    } else if (c == '\t') {
      out += "    ";
    } else {
      out += c;
    }
    lineStart = c == '\n';
  }
  return out;
}

// Paragraphs of a help text; lines indented with a tab are shown as they are.
std::string roffParagraphs(std::string_view text) {
  std::string out;
  bool literal = false;
  size_t start = 0;
  // With <= a text ending in a newline yields one last empty line, and an empty text yields a
  // single ".PP".
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    const bool indented = !line.empty() && line.front() == '\t';
    // Requests are written only where the indentation changes: "a\n\tb\nc" gives a, .nf, .RS, b,
    // .RE, .fi, c. An empty line counts as not indented and so closes the block.
    if (indented != literal) out += indented ? ".nf\n.RS\n" : ".RE\n.fi\n";
    literal = indented;
    if (line.empty()) {
      out += literal ? "\n" : ".PP\n";
    } else {
      // The leading tab is dropped because .RS already indents the block.
      out += roff(indented ? line.substr(1) : line) + "\n";
    }
    start = end + 1;
  }
  // A text that ends inside a block has to close it, or the rest of the page would stay unfilled
  // and indented.
  if (literal) out += ".RE\n.fi\n";
  return out;
}

std::string flagEntry(const Flag& flag) {
  // .TP takes the next input line as the tag and what follows as its body, so the whole head has
  // to stay on one line.
  std::string head = ".TP\n";
  if (flag.shorthand != 0) head += "\\fB\\-" + std::string(1, flag.shorthand) + "\\fR, ";
  head += "\\fB\\-\\-" + roff(flag.name) + "\\fR";
  if (!flag.boolean) head += " \\fIvalue\\fR";
  std::string body = roff(flag.usage);
  if (!flag.boolean && !flag.defaultValue.empty()) {
    body += " (default: " + roff(flag.defaultValue) + ")";
  }
  if (!flag.words.empty()) {
    std::string choices;
    // The words "a" and "b" end up as "; one of a, b" after the usage and the default.
    for (const std::string& word : flag.words) choices += (choices.empty() ? "" : ", ") + word;
    body += "; one of " + roff(choices);
  }
  return head + "\n" + body + "\n";
}

std::string flagList(const std::vector<FlagPtr>& flags) {
  std::string out;
  for (const FlagPtr& flag : flags) {
    if (flag->name != "help") out += flagEntry(*flag);
  }
  return out;
}

std::vector<const Command*> sortedChildren(const Command& command) {
  std::vector<const Command*> children;
  for (const auto& child : command.children) children.push_back(child.get());
  std::sort(children.begin(), children.end(),
            [](const Command* a, const Command* b) { return a->name < b->name; });
  return children;
}

// Every runnable command below the root, depth first, in name order.
void collectRunnable(const Command& command, std::vector<const Command*>& into) {
  for (const Command* child : sortedChildren(command)) {
    if (child->runnable()) into.push_back(child);
    collectRunnable(*child, into);
  }
}

std::string commandSection(const Command& command) {
  std::string out = ".SS \"" + roff(command.path()) + "\"\n";
  const std::string& text = command.longText.empty() ? command.shortText : command.longText;
  out += roffParagraphs(text);
  // Only the command's own flags are listed here; those of the root appear once, under GLOBAL
  // FLAGS.
  if (std::string flags = flagList(command.ownFlags()); !flags.empty()) {
    out += ".PP\nFlags:\n" + flags;
  }
  return out;
}

}  // namespace

std::string manualPage(const Command& root, std::string_view version) {
  const std::string name = root.name;
  std::string out = ".TH ";
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  for (char c : name) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The empty third argument is the date of the page.
  out += " 1 \"\" \"" + name + " " + std::string(version) + "\" \"User Commands\"\n";
  out += ".SH NAME\n" + roff(name) + " \\- " + roff(root.shortText) + "\n";

  std::vector<const Command*> commands;
  collectRunnable(root, commands);
  out += ".SH SYNOPSIS\n.nf\n";
  for (const Command* command : commands) {
    std::string use = command->use;
    if (use.find("[flags]") == std::string::npos) use += " [flags]";
    // The parent can be followed without a check because collectRunnable adds only children, not
    // the root itself.
    out += "\\fB" + roff(command->parent->path()) + "\\fR " + roff(use) + "\n";
  }
  out += ".fi\n";

  out += ".SH DESCRIPTION\n";
  out += roffParagraphs(root.longText.empty() ? root.shortText : root.longText);

  out += ".SH COMMANDS\n";
  for (const Command* command : commands) out += commandSection(*command);

  if (std::string global = flagList(root.ownFlags()); !global.empty()) {
    out += ".SH GLOBAL FLAGS\nAccepted before or after the command name.\n" + global;
  }
  out +=
      ".SH SETTINGS\nKeys of the settings file (YAML, JSON, TOML, properties, HCL, dotenv or "
      "INI, by its extension), case-insensitive:\n.PP\n";
  // The parameter is generic because one call passes the list of keys and the other a lazy view
  // over the label names.
  auto boldList = [](auto&& names) {
    std::string list;
    for (std::string_view name : names) {
      list += (list.empty() ? "\\fB" : ", \\fB") + roff(name) + "\\fR";
    }
    return list;
  };
  out += boldList(settings::knownKeys()) + "\n.PP\n";
  out +=
      "\\fBlabels\\fR is a table of the words the page writes itself, which replace the "
      "built-in ones of the page's \\fBlang\\fR (a [labels] section in INI, labels.NAME keys "
      "in properties): " +
      boldList(settings::labelNames() | std::views::transform(&settings::Label::name)) + ".\n";
  std::string examples;
  for (const Command* command : commands) {
    if (command->examples.empty()) continue;
    if (!examples.empty()) examples += '\n';
    examples += command->examples;
  }
  // .nf keeps the line breaks of the examples, while roff still guards their backslashes, hyphens
  // and leading dots.
  if (!examples.empty()) out += ".SH EXAMPLES\n.nf\n" + roff(examples) + "\n.fi\n";
  out += ".SH EXIT STATUS\n0 when every page was written, 1 on any error.\n";
  out +=
      ".SH FILES\n.TP\n\\fI~/.quirel/config.yaml\\fR\nThe settings file read when "
      "\\fB\\-\\-config\\fR is not given; a missing one is fine.\n"
      ".TP\n\\fI~/.quirel/templates/\\fR, \\fI~/.quirel/assets/\\fR\n"
      "Templates, stylesheets and scripts that replace the built-in ones.\n";
  return out;
}

}  // namespace quirel::cli
