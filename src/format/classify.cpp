/*
 * Works out for the writer which nodes may share a line and where a line break would not show.
 * Both answers travel up the tree: a node takes them from its children, its next sibling or its
 * parent's flow.
 */
#include "format/classify.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace quirel::format {
namespace {

constexpr std::array<std::string_view, 5> kInlineNames = {"a", "code", "em", "span", "strong"};
constexpr std::size_t kMaxInlineStartTag = 40;

bool isHtmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// One child that is not inline rules out its ancestors too: in "<em><b>x</b></em>" the b is not
// listed, so the em is not inline either. Comments do not count as inline.
bool isInlineNode(const Node& node, NodeId id, bool childrenInline) {
  if (node.kind == NodeKind::Text) return true;
  if (node.kind != NodeKind::Element || id == kRootNode) return false;
  return !node.raw && childrenInline && node.text.size() <= kMaxInlineStartTag &&
         std::ranges::find(kInlineNames, node.name) != kInlineNames.end();
}

// Whether the spot just before the node is soft, seen from the node on.
bool softFromStart(const Tree& tree, const Node& node, const std::vector<std::uint8_t>& edges) {
  if (node.kind == NodeKind::Text) return node.text.empty() || isHtmlSpace(node.text.front());
  switch (node.flow) {
    case Flow::Block:
      return true;
    case Flow::Boxed:
    case Flow::Void:
      return false;
    case Flow::Transparent:
      break;
  }
  // The start tag shows nothing, so the first child decides: "<em> x</em>" is soft at its start,
  // "<em>x</em>" is not.
  if (node.kind == NodeKind::Element && node.firstChild != kNoNode) {
    return edges[node.firstChild] & Classification::kSoftStart;
  }
  if (node.nextSibling != kNoNode) return edges[node.nextSibling] & Classification::kSoftStart;
  // Reads the parent without a check, so this must not be called for the root.
  const Flow parent = tree.nodes[node.parent].flow;
  return parent == Flow::Block || parent == Flow::Boxed;
}

// Whether the spot just behind the node is soft, seen from the node back.
bool softFromEnd(const Node& node, const std::vector<std::uint8_t>& edges) {
  if (node.kind == NodeKind::Text) return node.text.empty() || isHtmlSpace(node.text.back());
  switch (node.flow) {
    case Flow::Block:
      return true;
    case Flow::Boxed:
      return false;
    case Flow::Void:
    case Flow::Transparent:
      break;
  }
  // An open tag that holds nothing takes what follows it as children.
  if (node.kind == NodeKind::Element && node.lastChild != kNoNode) {
    return edges[node.lastChild] & Classification::kSoftEnd;
  }
  // Comments and empty spans end up here as not soft; the writer skips them by isInvisible and
  // keeps the softness from before them.
  return false;
}

}  // namespace

bool isInvisible(const Node& node) {
  return node.flow == Flow::Transparent && node.kind != NodeKind::Text &&
         node.firstChild == kNoNode;
}

Classification classify(const Tree& tree) {
  const std::size_t count = tree.nodes.size();
  // childrenInline starts at 1 and is only ever cleared, so a node without children keeps it.
  Classification result{std::vector<char>(count, 0), std::vector<char>(count, 1),
                        std::vector<std::uint8_t>(count, 0)};
  // The test comes before the decrement, so index 0 is still handled and the unsigned counter does
  // not wrap inside the loop.
  for (std::size_t i = count; i-- > 0;) {
    const Node& node = tree.nodes[i];
    const NodeId id = static_cast<NodeId>(i);
    const bool isInline = isInlineNode(node, id, result.childrenInline[i]);
    result.isInline[i] = isInline;
    if (!isInline && node.parent != kNoNode) result.childrenInline[node.parent] = 0;
    if (id == kRootNode) continue;
    result.edges[i] = static_cast<std::uint8_t>(
        (softFromStart(tree, node, result.edges) ? Classification::kSoftStart : 0) |
        (softFromEnd(node, result.edges) ? Classification::kSoftEnd : 0));
  }
  return result;
}

}  // namespace quirel::format
