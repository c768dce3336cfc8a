/*
 * Cuts a document's tree into passages of plain text, one per listed heading, for a collection's
 * search. A single walk in document order appends words to the last passage and starts a new one
 * at each such heading. Headings are recognised by node address, so the anchors must still point
 * into the same tree.
 */
#include "render/search_text.h"

#include <unordered_map>

namespace quirel::render {

namespace {

using markdown::Node;
using markdown::NodeKind;
using markdown::WalkAction;

bool isBlock(NodeKind kind) {
  switch (kind) {
    case NodeKind::Paragraph:
    case NodeKind::CodeBlock:
    case NodeKind::TableCell:
    case NodeKind::Term:
    case NodeKind::Item:
      return true;
    default:
      return false;
  }
}

// Words of separate blocks or lines must not run together.
void separate(std::string& text) {
  // Text never starts with a blank or ends in two; the trimming in searchPassages relies on this
  // when it removes just one.
  if (!text.empty() && text.back() != ' ') text += ' ';
}

// Line breaks and runs of blanks as one blank: the search reads words.
void appendWords(std::string& text, std::string_view words) {
  for (char c : words) {
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      separate(text);
    } else {
      text += c;
    }
  }
}

}  // namespace

std::vector<SearchPassage> searchPassages(const Node& root,
                                          const std::vector<HeadingAnchor>& headings) {
  std::unordered_map<const Node*, const HeadingAnchor*> anchors;
  for (const HeadingAnchor& heading : headings) {
    if (heading.listed && heading.heading != nullptr) anchors[heading.heading] = &heading;
  }
  // Starts with the passage for text before the first heading, so back() is valid from the first
  // node on.
  std::vector<SearchPassage> passages(1);
  markdown::walk(root, [&](const Node& node) {
    switch (node.kind) {
      case NodeKind::Notes:
      case NodeKind::HTMLBlock:
      case NodeKind::HTMLSpan:
        return WalkAction::SkipChildren;
      case NodeKind::Heading:
        if (auto found = anchors.find(&node); found != anchors.end()) {
          passages.push_back({found->second->id, found->second->text, {}});
          // The heading's words are in the passage's heading field already; going into the
          // children would repeat them in the text.
          return WalkAction::SkipChildren;
        }
        return WalkAction::Continue;
      case NodeKind::Text:
      case NodeKind::Code:
      case NodeKind::CodeBlock:
        appendWords(passages.back().text, node.literal);
        return WalkAction::Continue;
      case NodeKind::Softbreak:
      case NodeKind::Hardbreak:
        separate(passages.back().text);
        return WalkAction::Continue;
      default:
        if (isBlock(node.kind)) separate(passages.back().text);
        return WalkAction::Continue;
    }
  });
  for (SearchPassage& passage : passages) {
    if (passage.text.ends_with(' ')) passage.text.pop_back();
  }
  // Only the opening passage is dropped when empty; a heading with nothing under it keeps its
  // passage.
  if (passages.front().text.empty()) passages.erase(passages.begin());
  return passages;
}

}  // namespace quirel::render
