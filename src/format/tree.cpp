#include "format/tree.h"

#include <utility>

#include "format/tokenizer.h"

namespace quirel::format {
namespace {

bool isBlank(std::string_view text) {
  for (const char c : text) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f') return false;
  }
  return true;
}

bool isInlineName(std::string_view name) {
  return name == "a" || name == "code" || name == "em" || name == "span" || name == "strong";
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
  std::unordered_map<std::string, std::uint32_t>::iterator intern(std::string_view name) {
    lowered.assign(name);
    for (char& c : lowered) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    auto found = tree.names.find(lowered);
    if (found == tree.names.end()) found = tree.names.emplace(lowered, 0).first;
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

  // A blank between two pieces of inline markup is the space between two
  // words ("*a* **b**"); dropping it would join them on the page.
  bool followsInlineElement() const {
    const Node& parent = tree.nodes[open.back().id];
    if (parent.lastChild == kNoNode) return false;
    const Node& previous = tree.nodes[parent.lastChild];
    return previous.kind == NodeKind::Element && isInlineName(previous.name);
  }

  void startTag(const Token& token) {
    auto name = intern(token.name);
    const NodeId id = append(NodeKind::Element, token.raw);
    Node& node = tree.nodes[id];
    node.name = name->first;
    if (node.name == "pre" || node.name == "textarea") node.raw = true;
    ++name->second;
    open.push_back({id, &name->second});
  }

  void endTag(const Token& token) {
    auto name = intern(token.name);
    if (name->second == 0) return;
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
  builder.tree.nodes.reserve(html.size() / 24 + 1);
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
            builder.followsInlineElement()) {
          builder.append(NodeKind::Text, token.raw);
        }
        break;
      case TokenKind::SelfClosingTag:
      case TokenKind::Comment:
      case TokenKind::Doctype:
        builder.append(NodeKind::Leaf, token.raw);
        break;
    }
  }
  return std::move(builder.tree);
}

}  // namespace quirel::format
