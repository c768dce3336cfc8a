#include "markdown/node.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

namespace quirel::markdown {
// Chunks of released arenas, kept for the next tree: handing megabytes back
// to the heap and asking for them again costs more than building the tree.
class ChunkCache {
 public:
  struct Chunk {
    std::unique_ptr<std::byte[]> bytes;
    std::size_t size = 0;
  };

  // A kept chunk of at least `size` bytes, or a new one of `size` bytes.
  Chunk take(std::size_t size) {
    {
      std::lock_guard lock(mutex_);
      for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if (it->size < size) continue;
        Chunk chunk = std::move(*it);
        kept_.erase(it);
        keptBytes_ -= chunk.size;
        return chunk;
      }
    }
    return {std::make_unique_for_overwrite<std::byte[]>(size), size};
  }

  void give(Chunk chunk) {
    std::lock_guard lock(mutex_);
    if (keptBytes_ + chunk.size > kMostKept) return;
    keptBytes_ += chunk.size;
    kept_.push_back(std::move(chunk));
  }

 private:
  static constexpr std::size_t kMostKept = 64 << 20;
  std::mutex mutex_;
  std::vector<Chunk> kept_;
  std::size_t keptBytes_ = 0;
};

ChunkCache& chunkCache() {
  static auto* cache = new ChunkCache();  // outlives every tree, even at exit
  return *cache;
}

// Blocks of memory handed out in order and released together: the tree of a
// large document has hundreds of thousands of nodes, and allocating and
// freeing them one by one cost more than converting them, and scattered one
// tree's nodes over the heap.
class NodeArena {
 public:
  NodeArena() = default;
  NodeArena(const NodeArena&) = delete;
  NodeArena& operator=(const NodeArena&) = delete;
  ~NodeArena() {
    for (auto& chunk : chunks_) chunkCache().give(std::move(chunk));
  }

  void* allocate(std::size_t size) {
    static_assert(alignof(Node) <= kTreeMemoryAlignment);
    size = (size + kTreeMemoryAlignment - 1) & ~(kTreeMemoryAlignment - 1);
    if (size > left_) {
      // Chunks grow with the tree, so a large document takes few of them.
      chunks_.push_back(chunkCache().take(std::max(size, chunkSize_)));
      chunkSize_ = std::min(chunkSize_ * 2, kLargestChunk);
      next_ = chunks_.back().bytes.get();
      left_ = chunks_.back().size;
    }
    void* slot = next_;
    next_ += size;
    left_ -= size;
    return slot;
  }

 private:
  static constexpr std::size_t kLargestChunk = 4 << 20;
  std::size_t chunkSize_ = 16 * 1024;
  std::vector<ChunkCache::Chunk> chunks_;
  std::byte* next_ = nullptr;
  std::size_t left_ = 0;
};

namespace {

// The word in front of every block of tree memory.
struct alignas(kTreeMemoryAlignment) BlockOrigin {
  bool fromArena;
};
static_assert(sizeof(BlockOrigin) == kTreeMemoryAlignment);

}  // namespace

void* allocateTreeMemory(std::size_t bytes) {
  void* block = activeArena != nullptr ? activeArena->allocate(sizeof(BlockOrigin) + bytes)
                                       : ::operator new(sizeof(BlockOrigin) + bytes);
  auto* origin = static_cast<BlockOrigin*>(block);
  origin->fromArena = activeArena != nullptr;
  return origin + 1;
}

void releaseTreeMemory(void* block) noexcept {
  BlockOrigin* origin = static_cast<BlockOrigin*>(block) - 1;
  if (!origin->fromArena) ::operator delete(origin);
}

void NodeArenaRelease::operator()(NodeArena* arena) const noexcept {
  delete arena;
}

NodeArenaScope::NodeArenaScope(Node& root) : previous_(activeArena) {
  if (!root.storage) root.storage.reset(new NodeArena());
  activeArena = root.storage.get();
}

NodeArenaScope::~NodeArenaScope() {
  activeArena = previous_;
}

// The constructor records the same choice in fromArena: both run on the same
// thread, one right after the other.
void* Node::operator new(std::size_t size) {
  return activeArena != nullptr ? activeArena->allocate(size) : ::operator new(size);
}

void Node::operator delete(Node* node, std::destroying_delete_t) noexcept {
  const bool fromArena = node->fromArena;
  node->~Node();
  // Arena nodes are released with their tree's root.
  if (!fromArena) ::operator delete(node);
}

std::string_view kindName(NodeKind kind) {
  static constexpr std::array<std::string_view, 29> kNames = {
      "Document",       "BlockQuote", "List",       "Item",      "Paragraph", "Heading",
      "HorizontalRule", "Emph",       "Strong",     "Del",       "Link",      "Image",
      "Text",           "HTMLBlock",  "CodeBlock",  "Softbreak", "Hardbreak", "Code",
      "HTMLSpan",       "Table",      "TableCell",  "TableHead", "TableBody", "TableRow",
      "Notes",          "Term",       "Definition", "Math",      "Callout"};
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
    case NodeKind::Math:
      return true;
    default:
      return false;
  }
}

Node::~Node() {
  if (storage) {
    // Every node below was made in this tree's arena, with its texts and
    // lists: the arena goes with this node and frees them all at once.
    for (auto& child : children) (void)child.release();
    return;
  }
  if (children.empty()) return;
  // Each node loses its children after they have lost theirs, so no
  // destructor below this one has children left to recurse into.
  walkTree(
      *this, [](Node&) { return WalkAction::Continue; }, [](Node& node) { node.children.clear(); });
}

Node* Node::appendChild(std::unique_ptr<Node> child) {
  assert(child->fromArena || !(fromArena || storage));
  child->parent = this;
  children.push_back(std::move(child));
  return children.back().get();
}

bool holdsSeveralParagraphs(const Node& node) {
  int paragraphs = 0;
  for (const auto& child : node.children) {
    if (child->kind == NodeKind::Paragraph && ++paragraphs > 1) return true;
  }
  return false;
}

void walk(const Node& root, const std::function<WalkAction(const Node&)>& onEnter) {
  walkTree(root, onEnter, [](const Node&) {});
}

}  // namespace quirel::markdown
