/*
 * Turns a parsed Markdown tree into one line of text, so that a test can compare a whole tree with
 * a single string. A node's opening text is written on first reaching it, and its closing bracket
 * only once its last child is done. Pending ancestors sit on an explicit stack instead of the call
 * stack, so nesting depth costs heap memory only.
 */
#pragma once

#include <string>

#include "markdown/node.h"

namespace quirel::markdown::testing {

// One line per tree, nodes in document order: "Kind(children...)", leaves
// as Kind"literal", list flags, heading levels, footnote numbers, header
// cells, column alignments, task states and destinations in brackets.
inline std::string dumpTree(const Node& root) {
  std::string out;
  struct Frame {
    const Node* node;
    size_t next;
  };
  std::vector<Frame> stack{{&root, 0}};
  auto open = [&out](const Node& node) {
    out += kindName(node.kind);
    if (node.kind == NodeKind::Heading) out += "[" + std::to_string(node.level) + "]";
    if (node.kind == NodeKind::List) {
      out += "[" + std::to_string(node.listFlags) + (node.footnoteList ? " footnotes" : "") + "]";
    }
    if (node.kind == NodeKind::Link && node.footnoteNumber > 0) {
      out += "[^" + std::to_string(node.footnoteNumber) + "]";
    } else if (node.kind == NodeKind::Link || node.kind == NodeKind::Image) {
      out += "[" + node.destination + "]";
    }
    if (node.kind == NodeKind::TableCell && node.header) out += "[th]";
    if (node.align != Align::None) {
      // Indexed by the numeric value of Align, so the order here has to follow the enumerators,
      // with None first.
      constexpr const char* kAlign[] = {"", "[left]", "[center]", "[right]"};
      out += kAlign[static_cast<int>(node.align)];
    }
    if (node.task == Task::Open) out += "[ ]";
    if (node.task == Task::Done) out += "[x]";
    if (node.kind == NodeKind::CodeBlock) out += "[" + node.info + "]";
    if (isLeaf(node.kind)) {
      out += "\"" + node.literal + "\"";
    } else {
      out += "(";
    }
  };
  open(root);
  while (!stack.empty()) {
    // This reference dies at the push_back below, which may reallocate the stack, so next is
    // advanced before that.
    Frame& top = stack.back();
    if (top.next == top.node->children.size()) {
      if (!isLeaf(top.node->kind)) out += ")";
      stack.pop_back();
      continue;
    }
    const Node* child = top.node->children[top.next++].get();
    // next already counts this child, so it is 1 for the first and only later siblings get a
    // space.
    if (top.next > 1) out += " ";
    open(*child);
    stack.push_back({child, 0});
  }
  return out;
}

}  // namespace quirel::markdown::testing
