#include "format/tree.h"

#include <algorithm>
#include <utility>

#include "common/ascii.h"
#include "format/tokenizer.h"

namespace quirel::format {
namespace {

bool isBlank(std::string_view text) {
  for (const char c : text) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f') return false;
  }
  return true;
}

struct Builder {
  Tree tree;
  struct OpenElement {
    NodeId id;
    std::uint32_t* openCount;  // the counter of its name
  };
  std::vector<OpenElement> open{{kRootNode, nullptr}};  // innermost last
  std::string lowered;                                  // scratch for name look-ups

  // The interned lower-case name; its counter says how many elements of that
  // name are open, so a stray end tag is rejected without a search.
  std::unordered_map<std::string, NameInfo>::iterator intern(std::string_view name) {
    lowered.assign(name);
    for (char& c : lowered) c = asciiLower(c);
    auto found = tree.names.find(lowered);
    if (found == tree.names.end()) {
      found = tree.names.emplace(lowered, NameInfo{0, flowOf(lowered)}).first;
    }
    return found;
  }

  NodeId append(NodeKind kind, std::string_view text) {
    const NodeId parentId = open.back().id;
    const NodeId id = static_cast<NodeId>(tree.nodes.size());
    Node node;
    node.kind = kind;
    node.text = text;
    node.parent = parentId;
    node.raw = tree.nodes[parentId].raw;
    tree.nodes.push_back(node);
    Node& parent = tree.nodes[parentId];
    if (parent.lastChild == kNoNode) {
      parent.firstChild = id;
    } else {
      tree.nodes[parent.lastChild].nextSibling = id;
    }
    parent.lastChild = id;
    return id;
  }

  // A blank after something in a line of text is the space between two
  // words ("*a* **b**", "![x](a.png) *b*"); dropping it would join them on
  // the page. A tag left open that holds nothing (an img without its slash)
  // takes what follows it as children, so its first child counts too.
  bool followsSomethingInLine() const {
    const Node& parent = tree.nodes[open.back().id];
    if (parent.lastChild == kNoNode) return parent.flow == Flow::Void;
    const Node& previous = tree.nodes[parent.lastChild];
    return previous.kind != NodeKind::Text && previous.flow != Flow::Block;
  }

  void startTag(const Token& token) {
    auto name = intern(token.name);
    const NodeId id = append(NodeKind::Element, token.raw);
    Node& node = tree.nodes[id];
    node.name = name->first;
    node.flow = name->second.flow;
    if (node.name == "pre" || node.name == "textarea") node.raw = true;
    ++name->second.openCount;
    open.push_back({id, &name->second.openCount});
  }

  void endTag(const Token& token) {
    auto name = intern(token.name);
    if (name->second.openCount == 0) return;
    while (true) {
      const OpenElement element = open.back();
      open.pop_back();
      --*element.openCount;
      Node& node = tree.nodes[element.id];
      if (node.name == name->first) {
        node.hasEndTag = true;
        node.endTag = token.raw;
        return;
      }
    }
  }
};

}  // namespace

Tree buildTree(std::string_view html) {
  Builder builder;
  // Each tag is at most one node and so is each text between two tags; a
  // page's stylesheets and scripts are long texts, so its size alone would
  // ask for several times the room.
  const auto tags = static_cast<std::size_t>(std::count(html.begin(), html.end(), '<'));
  builder.tree.nodes.reserve(2 * tags + 2);
  builder.tree.nodes.emplace_back();

  Tokenizer tokenizer{html};
  Token token;
  while (nextToken(tokenizer, token)) {
    switch (token.kind) {
      case TokenKind::StartTag:
        builder.startTag(token);
        break;
      case TokenKind::EndTag:
        builder.endTag(token);
        break;
      case TokenKind::Text:
        if (builder.tree.nodes[builder.open.back().id].raw || !isBlank(token.raw) ||
            builder.followsSomethingInLine()) {
          builder.append(NodeKind::Text, token.raw);
        }
        break;
      case TokenKind::SelfClosingTag:
        builder.tree.nodes[builder.append(NodeKind::Leaf, token.raw)].flow =
            builder.intern(token.name)->second.flow;
        break;
      case TokenKind::Comment:
        builder.tree.nodes[builder.append(NodeKind::Leaf, token.raw)].flow = Flow::Transparent;
        break;
      case TokenKind::Doctype:
        builder.append(NodeKind::Leaf, token.raw);
        break;
    }
  }
  return std::move(builder.tree);
}

}  // namespace quirel::format
