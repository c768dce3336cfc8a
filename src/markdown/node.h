#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace quirel::markdown {

enum class NodeKind : std::uint8_t {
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
  Notes,       // speaker notes: an HTML comment block, its text parsed as Markdown
  Term,        // definition list: a term
  Definition,  // definition list: one definition of the terms before it
  Math,        // a formula in TeX: inline, or displayed as a block of its own
  Callout,     // a block quote opened by a marker such as [!NOTE]
};

// The name the tree dump and the log lines print ("Document", "CodeBlock"...).
std::string_view kindName(NodeKind kind);

// Leaves carry a literal and never have children.
bool isLeaf(NodeKind kind);

// A list item written with a check box.
enum class Task : std::uint8_t { None, Open, Done };

// The alignment of a table column, from its delimiter row.
enum class Align : std::uint8_t { None, Left, Center, Right };

// Markup whose styles or scripts a page carries only when it is used.
inline constexpr std::uint8_t kUsesMath = 1;
inline constexpr std::uint8_t kUsesCallouts = 2;
inline constexpr std::uint8_t kUsesCodeExtras = 4;

// List flags as the renderer sees them.
inline constexpr int kListNumbered = 1;
inline constexpr int kListDefinition = 2;
inline constexpr int kListFirstItem = 16;

class NodeArena;

// The arena this thread is building a tree in, if any.
inline thread_local NodeArena* activeArena = nullptr;

// Memory for the texts and lists of nodes: from the active arena, or from
// the heap when there is none. Every block says which it came from, so a tree
// changed after it was built, or built by hand, frees exactly its heap blocks;
// blocks from an arena are released with the whole arena.
void* allocateTreeMemory(std::size_t bytes);
void releaseTreeMemory(void* block) noexcept;
inline constexpr std::size_t kTreeMemoryAlignment = 8;

// Stateless, so that the texts and lists of a node carry no allocator.
template <class T>
struct TreeAllocator {
  using value_type = T;
  using is_always_equal = std::true_type;

  TreeAllocator() noexcept = default;
  template <class U>
  TreeAllocator(const TreeAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    static_assert(alignof(T) <= kTreeMemoryAlignment);
    return static_cast<T*>(allocateTreeMemory(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t) noexcept { releaseTreeMemory(p); }

  template <class U>
  bool operator==(const TreeAllocator<U>&) const noexcept {
    return true;
  }
};

using TreeString = std::basic_string<char, std::char_traits<char>, TreeAllocator<char>>;

struct Node;
using NodeList = std::vector<std::unique_ptr<Node>, TreeAllocator<std::unique_ptr<Node>>>;

// Releases an arena that a root owns; defined where the arena is.
struct NodeArenaRelease {
  void operator()(NodeArena* arena) const noexcept;
};

// Fields are ordered so that what the renderer reads of every node comes
// first; a large document has hundreds of thousands of nodes, and their size
// decides how much memory a walk over the tree has to stream.
struct Node {
  // The arena of the tree this node is the root of, if any. Declared first so
  // that it goes last, after the root's own texts and list, which may live in it.
  std::unique_ptr<NodeArena, NodeArenaRelease> storage;
  NodeKind kind = NodeKind::Document;
  bool footnoteList = false;                // List: the document's footnote list
  bool header = false;                      // TableCell: a header cell
  bool fromArena = activeArena != nullptr;  // where operator new took the node from
  bool tight = true;                        // List: items not separated by blank lines
  bool internal = false;                    // Link: leads to a page of the same collection
  bool display = false;                     // Math: a displayed formula
  std::uint8_t uses = 0;                    // Document: kUses... of the markup below
  int level = 0;                            // Heading: 1 to 6
  Node* parent = nullptr;
  NodeList children;
  TreeString literal;          // Notes: the comment as written; Math: the TeX
  std::uint8_t listFlags = 0;  // List: 16 bulleted, 17 numbered, 18 definition list
  Task task = Task::None;      // Item
  Align align = Align::None;   // TableCell
  int start = 1;               // List, numbered: the number of its first item; Math: its line;
                               // Callout: its kind
  int footnoteNumber = 0;      // Link: > 0 exactly when it is a footnote reference
  int line = 0;                // Link, Image: the line of the text it starts on, from 1; 0: unknown
  TreeString info;         // CodeBlock: the info string after the fence; Link, Image: the title;
                           // Text: the footnote references in it that name no note, one a line
  TreeString destination;  // Link, Image: as written in the document

  explicit Node(NodeKind k = NodeKind::Document) : kind(k) {}
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  // Tears the subtree down without recursion, so a document nested a
  // hundred thousand levels deep cannot overflow the stack.
  ~Node();

  // A tree built in an arena takes only nodes from that arena: its root
  // releases the arena without visiting the nodes.
  Node* appendChild(std::unique_ptr<Node> child);

  // Nodes made while a NodeArenaScope is active come from its tree's arena
  // and are released with the tree's root; all others from the heap.
  static void* operator new(std::size_t size);
  static void operator delete(Node* node, std::destroying_delete_t) noexcept;

  Node* firstChild() const { return children.empty() ? nullptr : children.front().get(); }
};

// While alive, the nodes this thread makes, and the texts and lists it makes
// or grows, are allocated from the arena owned by `root`, made when it has
// none yet: change no other tree meanwhile, and never move nodes of this tree
// into one that outlives it. A tree built in an arena is changed under a
// scope of its own root, since its teardown frees no single block.
class NodeArenaScope {
 public:
  explicit NodeArenaScope(Node& root);
  ~NodeArenaScope();
  NodeArenaScope(const NodeArenaScope&) = delete;
  NodeArenaScope& operator=(const NodeArenaScope&) = delete;

 private:
  NodeArena* previous_;
};

// More than one of the node's children is a paragraph.
bool holdsSeveralParagraphs(const Node& node);

enum class WalkAction { Continue, SkipChildren, Stop };

// Depth first, document order, iterative (an explicit stack), since documents
// nest deeper than the call stack allows. onEnter(node) is called on entering
// every node: Continue walks its children and then calls onExit(node);
// SkipChildren goes on with its next sibling, without onExit; Stop ends the
// walk. TreeNode is Node or const Node; onExit may empty the children of the
// node it is given, as they have all been walked by then.
template <class TreeNode, class OnEnter, class OnExit>
void walkTree(TreeNode& root, OnEnter&& onEnter, OnExit&& onExit) {
  struct Frame {
    TreeNode* node;
    size_t next;
  };
  std::vector<Frame> open;
  auto enter = [&](TreeNode& node) {
    const WalkAction action = onEnter(node);
    if (action == WalkAction::Continue) open.push_back({&node, 0});
    return action != WalkAction::Stop;
  };
  if (!enter(root)) return;
  while (!open.empty()) {
    Frame& top = open.back();
    if (top.next < top.node->children.size()) {
      if (!enter(*top.node->children[top.next++])) return;
    } else {
      TreeNode& done = *top.node;
      open.pop_back();
      onExit(done);
    }
  }
}

// The walk above for callers that only need to enter nodes.
void walk(const Node& root, const std::function<WalkAction(const Node&)>& onEnter);

}  // namespace quirel::markdown
