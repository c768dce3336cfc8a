#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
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

// The arena this thread is building a tree in, if any.
NodeArena* activeNodeArena() noexcept;
void* allocateFromArena(NodeArena& arena, std::size_t bytes);

// Gives a node's texts and lists their memory from the arena that was active
// when the node was made, or from the heap; memory from an arena is released
// with the whole arena.
template <class T>
struct TreeAllocator {
  using value_type = T;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;

  NodeArena* arena;

  TreeAllocator() noexcept : arena(activeNodeArena()) {}
  template <class U>
  TreeAllocator(const TreeAllocator<U>& other) noexcept : arena(other.arena) {}

  T* allocate(std::size_t n) {
    if (arena == nullptr) return std::allocator<T>().allocate(n);
    static_assert(alignof(T) <= alignof(std::max_align_t));
    return static_cast<T*>(allocateFromArena(*arena, n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (arena == nullptr) std::allocator<T>().deallocate(p, n);
  }
  // A copy made elsewhere must not borrow this tree's memory.
  TreeAllocator select_on_container_copy_construction() const { return TreeAllocator(); }

  template <class U>
  bool operator==(const TreeAllocator<U>& other) const noexcept {
    return arena == other.arena;
  }
};

using TreeString = std::basic_string<char, std::char_traits<char>, TreeAllocator<char>>;

struct Node;
using NodeList = std::vector<std::unique_ptr<Node>, TreeAllocator<std::unique_ptr<Node>>>;

struct Node {
  NodeKind kind = NodeKind::Document;
  Node* parent = nullptr;
  NodeList children;
  TreeString literal;

  int level = 0;              // Heading: 1 to 6
  int listFlags = 0;          // List: 16 bulleted, 17 numbered, 18 definition list
  bool footnoteList = false;  // List: the document's footnote list
  TreeString info;            // CodeBlock: the info string after the fence
  TreeString destination;     // Link, Image: as written in the document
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
