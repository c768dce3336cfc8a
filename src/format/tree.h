#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "format/flow.h"

namespace quirel::format {

enum class NodeKind : std::uint8_t { Element, Text, Leaf };

using NodeId = std::uint32_t;
inline constexpr NodeId kNoNode = UINT32_MAX;
inline constexpr NodeId kRootNode = 0;

struct Node {
  NodeKind kind = NodeKind::Element;
  bool raw = false;  // a pre or textarea element, or anything inside one
  bool hasEndTag = false;
  Flow flow = Flow::Block;  // of an element or a tag leaf; comments are Transparent
  std::string_view name;    // lower-case tag name of an element
  std::string_view text;    // start tag, text or leaf exactly as written
  std::string_view endTag;  // as written, when one closed the element
  NodeId parent = kNoNode;
  NodeId firstChild = kNoNode;
  NodeId lastChild = kNoNode;
  NodeId nextSibling = kNoNode;
};

// The document as a tree of elements, texts and leaves (self-closing tags,
// comments, the doctype). nodes[kRootNode] is an unnamed element holding the
// top level; every node comes after its parent in `nodes`.
struct NameInfo {
  std::uint32_t openCount = 0;  // elements of this name open while building
  Flow flow = Flow::Block;
};

struct Tree {
  std::vector<Node> nodes;
  // Lower-case tag names; element names point into its keys, which stay put.
  std::unordered_map<std::string, NameInfo> names;
};

// Builds the tree without recursion, so any nesting depth is fine. End tags
// close the innermost open element of their name, implicitly ending what was
// opened inside it; end tags that match nothing open are dropped. Text that
// is only whitespace is dropped except inside raw elements and after
// something that sits in a line of text, where it is the blank between two
// words.
Tree buildTree(std::string_view html);

}  // namespace quirel::format
