/*
 * Gathers the dump of a tree in one string during a walk, then writes and flushes it at once; only
 * leaves end a line, other nodes run on.
 */
#include <cstdio>
#include <string>

#include "markdown/parse.h"

namespace quirel::markdown {

void showAST(const Node& root) {
  std::string dump = "\n--- AST ---\n";
  walk(root, [&dump](const Node& node) {
    dump.append(kindName(node.kind));
    if (isLeaf(node.kind)) {
      dump.append("(leaf): ").append(node.literal).push_back('\n');
    } else {
      dump.append(" - ");
    }
    return WalkAction::Continue;
  });
  dump.append("-----------\n\n");
  std::fwrite(dump.data(), 1, dump.size(), stdout);
  std::fflush(stdout);
}

}  // namespace quirel::markdown
