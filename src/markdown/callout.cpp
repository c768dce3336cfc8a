#include "markdown/callout.h"

#include <array>
#include <string>

#include "common/ascii.h"

namespace quirel::markdown {
namespace {

constexpr std::array<std::string_view, 6> kNames = {"",          "note",    "tip",
                                                    "important", "warning", "caution"};

// The kind a first line names: "[!NOTE]", in any letter case, with nothing
// after it on the line but blanks.
Callout markerKind(std::string_view line) {
  const size_t end = line.find_last_not_of(" \t");
  if (end == std::string_view::npos) return Callout::None;
  line = line.substr(0, end + 1);
  if (!line.starts_with("[!") || !line.ends_with(']')) return Callout::None;
  const std::string_view name = line.substr(2, line.size() - 3);
  for (size_t kind = 1; kind < kNames.size(); ++kind) {
    if (equalsIgnoringCase(name, kNames[kind])) return static_cast<Callout>(kind);
  }
  return Callout::None;
}

}  // namespace

void readCallout(Node& blockQuote) {
  Node* paragraph = blockQuote.firstChild();
  if (paragraph == nullptr || paragraph->kind != NodeKind::Paragraph) return;
  Node* text = paragraph->firstChild();
  if (text == nullptr || text->kind != NodeKind::Text) return;
  const std::string_view literal = text->literal;
  const size_t lineEnd = literal.find('\n');
  const bool lineEndsText = lineEnd == std::string_view::npos;
  // A marker followed by more of the line's inlines (emphasis, a link) is text.
  if (lineEndsText && paragraph->children.size() > 1) return;
  const Callout kind = markerKind(literal.substr(0, lineEnd));
  if (kind == Callout::None) return;

  blockQuote.kind = NodeKind::Callout;
  blockQuote.start = static_cast<int>(kind);
  text->literal.erase(0, lineEndsText ? literal.size() : lineEnd + 1);
  if (text->literal.empty()) paragraph->children.erase(paragraph->children.begin());
  if (paragraph->children.empty()) blockQuote.children.erase(blockQuote.children.begin());
}

std::string_view calloutName(Callout kind) {
  return kNames[static_cast<size_t>(kind)];
}

}  // namespace quirel::markdown
