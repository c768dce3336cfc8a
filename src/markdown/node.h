#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quirel::markdown {

enum class NodeKind {
  Document,
  BlockQuote,
  List,
  Item,
  Paragraph,
  Heading,
  HorizontalRule,
  Emph,
  Strong,
  Del,
  Link,
  Image,
  Text,
  HTMLBlock,
  CodeBlock,
  Softbreak,
  Hardbreak,
  Code,
  HTMLSpan,
  Table,
  TableCell,
  TableHead,
  TableBody,
  TableRow,
};

// The name the tree dump and the log lines print ("Document", "CodeBlock"...).
std::string_view kindName(NodeKind kind);

// Leaves carry a literal and never have children.
bool isLeaf(NodeKind kind);

// List flags as the renderer sees them.
inline constexpr int kListNumbered = 1;
inline constexpr int kListDefinition = 2;
inline constexpr int kListFirstItem = 16;

class NodeArena;

struct Node {
  NodeKind kind = NodeKind::Document;
  Node* parent = nullptr;
  std::vector<std::unique_ptr<Node>> children;
  std::string literal;

  int level = 0;              // Heading: 1 to 6
  int listFlags = 0;          // List: 16 bulleted, 17 numbered, 18 definition list
  bool footnoteList = false;  // List: the document's footnote list
  std::string info;           // CodeBlock: the info string after the fence
  std::string destination;    // Link, Image: as written in the document
  int footnoteNumber = 0;     // Link: > 0 exactly when it is a footnote reference
  bool header = false;        // TableCell: a header cell

  explicit Node(NodeKind k = NodeKind::Document) : kind(k) {}
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  // Tears the subtree down without recursion, so a document nested a
  // hundred thousand levels deep cannot overflow the stack.
  ~Node();

  Node* appendChild(std::unique_ptr<Node> child);

  // Nodes made while a NodeArenaScope is active come from its tree's arena
  // and are released with the tree's root; all others from the heap.
  static void* operator new(std::size_t size);
  static void operator delete(void* node) noexcept;

  // The arena of the tree this node is the root of, if any; members are
  // destroyed after the destructor has freed the tree's nodes.
  std::shared_ptr<NodeArena> storage;
  Node* firstChild() const { return children.empty() ? nullptr : children.front().get(); }
};

// While alive, the nodes this thread makes are allocated from a new arena
// owned by `root`. Nodes of such a tree must never be moved into a tree that
// outlives it.
class NodeArenaScope {
 public:
  explicit NodeArenaScope(Node& root);
  ~NodeArenaScope();
  NodeArenaScope(const NodeArenaScope&) = delete;
  NodeArenaScope& operator=(const NodeArenaScope&) = delete;

 private:
  NodeArena* previous_;
};

enum class WalkAction { Continue, SkipChildren, Stop };

// Depth first, document order, iterative (an explicit stack): calls onEnter
// for every node on entering it.
void walk(const Node& root, const std::function<WalkAction(const Node&)>& onEnter);

}  // namespace quirel::markdown
