/*
 * Builds document nodes from nested calls, so that a test's expression has the shape of the tree
 * it describes. The container helpers go through make, which appends the children, and then set
 * the fields particular to their kind. Ownership moves inward: each parent takes over the children
 * passed to it, and the caller holds only the root.
 */
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "markdown/node.h"

// Builds small document trees by hand, so the renderer can be tested on
// exactly the shapes it has to handle.
namespace quirel::render::testing {

using markdown::Node;
using markdown::NodeKind;
using NodePtr = std::unique_ptr<Node>;

// The comma fold appends children from left to right, so argument order is document order. Without
// children it does nothing, and heading(2) is a heading with no first child.
template <class... Children>
NodePtr make(NodeKind kind, Children&&... children) {
  auto node = std::make_unique<Node>(kind);
  (node->appendChild(std::forward<Children>(children)), ...);
  return node;
}

inline NodePtr leaf(NodeKind kind, std::string literal) {
  auto node = std::make_unique<Node>(kind);
  node->literal = std::move(literal);
  return node;
}

inline NodePtr text(std::string literal) {
  return leaf(NodeKind::Text, std::move(literal));
}
inline NodePtr code(std::string literal) {
  return leaf(NodeKind::Code, std::move(literal));
}

template <class... Children>
NodePtr doc(Children&&... children) {
  return make(NodeKind::Document, std::forward<Children>(children)...);
}

template <class... Children>
NodePtr para(Children&&... children) {
  return make(NodeKind::Paragraph, std::forward<Children>(children)...);
}

template <class... Children>
NodePtr heading(int level, Children&&... children) {
  auto node = make(NodeKind::Heading, std::forward<Children>(children)...);
  node->level = level;
  return node;
}

template <class... Children>
NodePtr list(int flags, Children&&... children) {
  auto node = make(NodeKind::List, std::forward<Children>(children)...);
  node->listFlags = flags;
  return node;
}

// An item holding one paragraph of text, as the parser builds them.
inline NodePtr item(std::string literal) {
  return make(NodeKind::Item, para(text(std::move(literal))));
}

template <class... Children>
NodePtr link(std::string destination, Children&&... children) {
  auto node = make(NodeKind::Link, std::forward<Children>(children)...);
  node->destination = std::move(destination);
  return node;
}

// The reference is a Link without children or destination; only the number is set.
inline NodePtr footnoteRef(int number) {
  auto node = make(NodeKind::Link);
  node->footnoteNumber = number;
  return node;
}

// The items are passed on to list, and the flag set afterwards tells this list from an ordinary
// one.
template <class... Items>
NodePtr footnoteList(Items&&... items) {
  auto node = list(markdown::kListFirstItem, std::forward<Items>(items)...);
  node->footnoteList = true;
  return node;
}

// The alternative text becomes a Text child, not a field of the image node.
inline NodePtr image(std::string destination, std::string alt) {
  auto node = make(NodeKind::Image, text(std::move(alt)));
  node->destination = std::move(destination);
  return node;
}

inline NodePtr codeBlock(std::string info, std::string literal) {
  auto node = leaf(NodeKind::CodeBlock, std::move(literal));
  node->info = std::move(info);
  return node;
}

template <class... Children>
NodePtr cell(bool header, Children&&... children) {
  auto node = make(NodeKind::TableCell, std::forward<Children>(children)...);
  node->header = header;
  return node;
}

// A chain of `depth` containers of one kind around a single leaf.
inline NodePtr nested(NodeKind kind, int depth, NodePtr inner) {
  // A depth of zero returns the inner node unchanged; a depth of 2 gives kind(kind(inner)).
  NodePtr current = std::move(inner);
  for (int i = 0; i < depth; ++i) current = make(kind, std::move(current));
  return current;
}

}  // namespace quirel::render::testing
