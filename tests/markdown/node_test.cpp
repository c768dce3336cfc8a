// Tree memory: nodes, texts and lists come from the tree's arena while it is
// being built and from the heap otherwise. Mixing the two up shows as a bad
// free or a leak under the sanitizers, so these cases change trees across
// that line on purpose.

#include <gtest/gtest.h>

#include <string>

#include "markdown/node.h"
#include "markdown/parse.h"

namespace quirel::markdown {
namespace {

const std::string kLongText(200, 'x');  // beyond any string's inline buffer

Node* firstText(Node& root) {
  Node* node = &root;
  while (node != nullptr && node->kind != NodeKind::Text) node = node->firstChild();
  return node;
}

TEST(TreeMemory, ParsedTreeChangedAfterwardsGrowsOnTheHeap) {
  auto tree = parse("# Title\n\nSome text.\n", Syntax::Common);
  Node* text = firstText(*tree);
  ASSERT_NE(text, nullptr);
  // Regrows the arena-held text and list with heap memory; the old blocks
  // must stay with the arena and the new ones be freed with the tree.
  for (int i = 0; i < 10; ++i) text->literal += kLongText;
  tree->children.reserve(100);
  tree->children.erase(tree->children.begin());
  EXPECT_EQ(text->literal.size(), std::string("Title").size() + 10 * kLongText.size());
  ASSERT_EQ(tree->children.size(), 1u);
  EXPECT_EQ(tree->children.front()->kind, NodeKind::Paragraph);
}

TEST(TreeMemory, NodeTakenOutOfAParsedTreeMayOutliveIt) {
  std::unique_ptr<Node> kept;
  {
    auto tree = parse("Text *with " + kLongText + "* emphasis.\n", Syntax::Common);
    Node* paragraph = tree->firstChild();
    ASSERT_NE(paragraph, nullptr);
    ASSERT_GE(paragraph->children.size(), 2u);
    // An arena node removed from its tree is destroyed on its own; its
    // memory stays with the arena, which the root still owns.
    paragraph->children.erase(paragraph->children.begin() + 1);
    kept = std::make_unique<Node>(NodeKind::Text);
    kept->literal = paragraph->children.front()->literal;
  }
  EXPECT_EQ(kept->literal, "Text ");
}

}  // namespace
}  // namespace quirel::markdown
