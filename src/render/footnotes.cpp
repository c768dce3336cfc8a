#include "render/footnotes.h"

#include <vector>

#include "render/text.h"

namespace quirel::render {

namespace {

using markdown::Node;
using markdown::NodeKind;

std::string itemOpening(int section, int number) {
  std::string id =
      section > 0 ? std::to_string(section) + "-" + std::to_string(number) : std::to_string(number);
  return "<li id=\"footnote-" + id + "\" class=\"footnote\"> ";
}

std::string_view openingTag(NodeKind kind) {
  if (kind == NodeKind::Emph) return "<emph>";
  if (kind == NodeKind::Strong) return "<strong>";
  return {};
}

std::string_view closingTag(NodeKind kind) {
  if (kind == NodeKind::Emph) return "</emph>";
  if (kind == NodeKind::Strong) return "</strong>";
  return {};
}

std::string leafContent(const Node& leaf) {
  // Raw HTML is the author's own markup; everything else is text.
  if (leaf.kind == NodeKind::HTMLSpan || leaf.kind == NodeKind::HTMLBlock) {
    return std::string(leaf.literal);
  }
  return escapeText(leaf.literal);
}

}  // namespace

std::string generateFootnoteItem(const Node& node) {
  std::string out;
  struct Frame {
    const Node* node;
    size_t next;
  };
  std::vector<Frame> open;
  auto enter = [&](const Node& n) {
    if (markdown::isLeaf(n.kind)) {
      out += leafContent(n);
      return;
    }
    out += openingTag(n.kind);
    open.push_back({&n, 0});
  };

  enter(node);
  while (!open.empty()) {
    Frame& top = open.back();
    if (top.next < top.node->children.size()) {
      enter(*top.node->children[top.next++]);
    } else {
      out += closingTag(top.node->kind);
      open.pop_back();
    }
  }
  return out;
}

std::string generateFootnotes(const Node& root, int section) {
  if (section < 1) section = 0;
  std::string out = "<ol>";
  int number = 1;
  markdown::walk(root, [&](const Node& node) {
    if (node.kind != NodeKind::List || !node.footnoteList) return markdown::WalkAction::Continue;
    for (const auto& item : node.children) {
      out += itemOpening(section, number++);
      out += generateFootnoteItem(*item);
      out += "</li>";
    }
    return markdown::WalkAction::SkipChildren;
  });
  out += "</ol>";
  return out == "<ol></ol>" ? std::string() : out;
}

}  // namespace quirel::render
