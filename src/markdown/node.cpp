#include "markdown/node.h"

#include <array>
#include <utility>

namespace quirel::markdown {

std::string_view kindName(NodeKind kind) {
  static constexpr std::array<std::string_view, 24> kNames = {
      "Document",  "BlockQuote", "List",      "Item",     "Paragraph", "Heading",
      "HorizontalRule", "Emph",  "Strong",    "Del",      "Link",      "Image",
      "Text",      "HTMLBlock",  "CodeBlock", "Softbreak", "Hardbreak", "Code",
      "HTMLSpan",  "Table",      "TableCell", "TableHead", "TableBody", "TableRow"};
  return kNames[static_cast<size_t>(kind)];
}

bool isLeaf(NodeKind kind) {
  switch (kind) {
    case NodeKind::HorizontalRule:
    case NodeKind::Text:
    case NodeKind::HTMLBlock:
    case NodeKind::CodeBlock:
    case NodeKind::Softbreak:
    case NodeKind::Hardbreak:
    case NodeKind::Code:
    case NodeKind::HTMLSpan:
      return true;
    default:
      return false;
  }
}

Node::~Node() {
  // Move every descendant into one flat list before it is destroyed, so no
  // destructor below this one has children left to recurse into.
  std::vector<std::unique_ptr<Node>> pending = std::move(children);
  while (!pending.empty()) {
    std::unique_ptr<Node> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->children) pending.push_back(std::move(child));
    node->children.clear();
  }
}

Node* Node::appendChild(std::unique_ptr<Node> child) {
  child->parent = this;
  children.push_back(std::move(child));
  return children.back().get();
}

void walk(const Node& root, const std::function<WalkAction(const Node&)>& onEnter) {
  struct Frame {
    const Node* node;
    size_t next;
  };
  std::vector<Frame> stack;
  WalkAction first = onEnter(root);
  if (first == WalkAction::Stop) return;
  if (first == WalkAction::Continue) stack.push_back({&root, 0});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.node->children.size()) {
      stack.pop_back();
      continue;
    }
    const Node* child = top.node->children[top.next++].get();
    WalkAction action = onEnter(*child);
    if (action == WalkAction::Stop) return;
    if (action == WalkAction::Continue && !child->children.empty()) stack.push_back({child, 0});
  }
}

}  // namespace quirel::markdown
