// The one walk of the tree: enter and exit events in document order, the
// actions that cut it short, and trees nested far deeper than the call stack.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "markdown/node.h"

namespace quirel::markdown {
namespace {

// Document > [Paragraph > [Emph > [Text], Text], List > [Item > [Text]]]
std::unique_ptr<Node> sampleTree() {
  auto document = std::make_unique<Node>(NodeKind::Document);
  Node* paragraph = document->appendChild(std::make_unique<Node>(NodeKind::Paragraph));
  Node* emph = paragraph->appendChild(std::make_unique<Node>(NodeKind::Emph));
  emph->appendChild(std::make_unique<Node>(NodeKind::Text));
  paragraph->appendChild(std::make_unique<Node>(NodeKind::Text));
  Node* list = document->appendChild(std::make_unique<Node>(NodeKind::List));
  Node* item = list->appendChild(std::make_unique<Node>(NodeKind::Item));
  item->appendChild(std::make_unique<Node>(NodeKind::Text));
  return document;
}

struct WalkCase {
  const char* name;
  NodeKind skipAt;  // SkipChildren on entering this kind
  NodeKind stopAt;  // Stop on entering this kind
  const char* events;
};

class WalkTreeTest : public testing::TestWithParam<WalkCase> {};

TEST_P(WalkTreeTest, EventsInDocumentOrder) {
  const WalkCase& c = GetParam();
  auto tree = sampleTree();
  std::string events;
  walkTree(
      std::as_const(*tree),
      [&](const Node& node) {
        events += "+" + std::string(kindName(node.kind)) + " ";
        if (node.kind == c.stopAt) return WalkAction::Stop;
        return node.kind == c.skipAt ? WalkAction::SkipChildren : WalkAction::Continue;
      },
      [&](const Node& node) { events += "-" + std::string(kindName(node.kind)) + " "; });
  EXPECT_EQ(events, c.events);
}

// Table stands for "no such node" in the sample tree.
INSTANTIATE_TEST_SUITE_P(
    Walk, WalkTreeTest,
    testing::Values(
        WalkCase{"whole_tree", NodeKind::Table, NodeKind::Table,
                 "+Document +Paragraph +Emph +Text -Text -Emph +Text -Text -Paragraph +List +Item "
                 "+Text -Text -Item -List -Document "},
        WalkCase{"skipped_node_has_no_exit", NodeKind::Emph, NodeKind::Table,
                 "+Document +Paragraph +Emph +Text -Text -Paragraph +List +Item +Text -Text -Item "
                 "-List -Document "},
        WalkCase{"stop_ends_without_exits", NodeKind::Table, NodeKind::List,
                 "+Document +Paragraph +Emph +Text -Text -Emph +Text -Text -Paragraph +List "},
        WalkCase{"skipped_root", NodeKind::Document, NodeKind::Table, "+Document "}),
    [](const testing::TestParamInfo<WalkCase>& info) { return info.param.name; });

TEST(WalkTree, EnterOnlyWalkSkipsAndStops) {
  auto tree = sampleTree();
  std::string entered;
  walk(*tree, [&](const Node& node) {
    entered += std::string(kindName(node.kind)) + " ";
    if (node.kind == NodeKind::Paragraph) return WalkAction::SkipChildren;
    return node.kind == NodeKind::Item ? WalkAction::Stop : WalkAction::Continue;
  });
  EXPECT_EQ(entered, "Document Paragraph List Item ");
}

// A chain of block quotes built by hand, so on the heap: walking it and
// tearing it down must not recurse once per level.
TEST(WalkTree, HeapTreeDeeperThanTheCallStack) {
  constexpr int kDepth = 300000;
  auto root = std::make_unique<Node>(NodeKind::Document);
  Node* deepest = root.get();
  for (int i = 0; i < kDepth; ++i) {
    deepest = deepest->appendChild(std::make_unique<Node>(NodeKind::BlockQuote));
  }
  deepest->appendChild(std::make_unique<Node>(NodeKind::Text));
  int entered = 0;
  int exited = 0;
  walkTree(
      std::as_const(*root),
      [&](const Node&) {
        ++entered;
        return WalkAction::Continue;
      },
      [&](const Node&) { ++exited; });
  EXPECT_EQ(entered, kDepth + 2);
  EXPECT_EQ(exited, kDepth + 2);
  root.reset();
}

}  // namespace
}  // namespace quirel::markdown
