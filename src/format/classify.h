#pragma once

#include <cstdint>
#include <vector>

#include "format/tree.h"

namespace quirel::format {

// Per-node facts the writer decides its layout by.
struct Classification {
  // Bits of `edges`. Inside a line of text a line break in the markup shows
  // as a blank, so one may only go where the writer's text already has white
  // space, or next to a block edge or a forced break, where the browser shows
  // none: a "soft" spot. Where that depends on what lies further off than the
  // node's next sibling, the spot counts as not soft, which costs at most a
  // longer line.
  static constexpr std::uint8_t kSoftStart = 1;  // the spot before the node, seen from its start
  static constexpr std::uint8_t kSoftEnd = 2;    // the spot behind the node, seen from its end

  std::vector<char> isInline;        // fits on a line with its neighbours
  std::vector<char> childrenInline;  // every child is inline
  std::vector<std::uint8_t> edges;   // kSoftStart and kSoftEnd

  bool softStart(NodeId id) const { return edges[id] & kSoftStart; }
  bool softEnd(NodeId id) const { return edges[id] & kSoftEnd; }
};

// One backwards pass: children and next siblings come after a node in the
// node list, so each is settled before the node that needs it.
Classification classify(const Tree& tree);

// Whether a node is a tag that shows nothing and holds nothing: a comment or
// an empty element such as <span></span>. Spots around it are as soft as the
// spot it stands in.
bool isInvisible(const Node& node);

}  // namespace quirel::format
