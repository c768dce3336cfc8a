#include "render/html.h"

#include <string_view>
#include <vector>

#include "highlight/highlight.h"
#include "log/log.h"
#include "markdown/parse.h"
#include "render/code_block.h"
#include "render/slug.h"
#include "render/text.h"

namespace quirel::render {

namespace {

using markdown::Node;
using markdown::NodeKind;

constexpr int kBulletedList = markdown::kListFirstItem;
constexpr int kNumberedList = markdown::kListFirstItem | markdown::kListNumbered;

std::string_view typeName(const Node& node) {
  return markdown::kindName(node.kind);
}

bool isNotesBlock(std::string_view literal) {
  std::string_view trimmed = trimSpace(literal);
  return trimmed.starts_with("<!--") && trimmed.ends_with("-->");
}

void eraseAll(std::string& text, std::string_view token) {
  for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at)) {
    text.erase(at, token.size());
  }
}

// A comment block holds speaker notes in Markdown; they are rendered like the
// document itself and hidden until the reader asks for them.
std::string notesBlock(std::string_view literal, const images::EncodedImages& images, int section) {
  std::string content(literal);
  eraseAll(content, "<!--");
  // Erasing can join the pieces of a new "-->"; none may remain, or the notes
  // could hold another notes block and nest without bound.
  while (content.find("-->") != std::string::npos) eraseAll(content, "-->");
  auto tree = markdown::parse(content, markdown::Syntax::Common);
  std::string html = generateHTML(*tree, images, section);
  return "<div class=\"notes invisible\">" + std::string(trimSpace(html)) + "</div>";
}

std::string figure(const Node& leaf, const Node& image, const images::EncodedImages& images) {
  std::string_view source = image.destination;
  if (auto found = images.find(std::string(source)); found != images.end()) {
    source = found->second;
  } else {
    // The image's failure has been reported when it was encoded.
    log::debug("image not pre-encoded, defaulting to original src", {{"img", image.destination}});
  }
  return "<div><figure><img src=\"" + escapeAttribute(source) + "\" alt=\"" +
         escapeAttribute(leaf.literal) + "\"/><figcaption>" + escapeText(leaf.literal) +
         "</figcaption></figure></div>";
}

// Appends "<tag>", the escaped text and "</tag>" without temporaries: text
// leaves are most of a document.
void appendElement(std::string& out, std::string_view tag, std::string_view text) {
  out += '<';
  out += tag;
  out += '>';
  appendEscapedText(out, text);
  out += "</";
  out += tag;
  out += '>';
}

// The markup of a leaf depends first on its parent: inside headings and inline
// containers every leaf becomes an element of its own, whatever its kind.
void appendLeaf(std::string& out, const Node& leaf, const images::EncodedImages& images,
                int section) {
  const Node* parent = leaf.parent;
  if (parent == nullptr) {
    log::warn("leaf node has no parent", {{"type", typeName(leaf)}});
    return;
  }

  switch (parent->kind) {
    case NodeKind::Heading: {
      const std::string level = std::to_string(parent->level);
      out += "<h";
      out += level;
      out += " id=\"";
      out += makeSlug(leaf.literal);
      out += "\">";
      appendEscapedText(out, trimSpace(leaf.literal));
      out += "</h";
      out += level;
      out += '>';
      return;
    }
    case NodeKind::Emph:
      appendElement(out, "em", leaf.literal);
      return;
    case NodeKind::Strong:
      appendElement(out, "strong", trimSpace(leaf.literal));
      return;
    case NodeKind::Del:
      appendElement(out, "del", trimSpace(leaf.literal));
      return;
    case NodeKind::Link:
      out += "<a href=\"";
      out += escapeAttribute(parent->destination);
      out += "\" target=\"_blank\">";
      appendEscapedText(out, leaf.literal);
      out += "</a>";
      return;
    case NodeKind::Image:
      out += figure(leaf, *parent, images);
      return;
    default:
      break;
  }

  switch (leaf.kind) {
    case NodeKind::HorizontalRule:
      out += "<hr/>";
      return;
    case NodeKind::Hardbreak:
      out += "<br/>";
      return;
    case NodeKind::HTMLBlock:
      if (isNotesBlock(leaf.literal)) {
        out += notesBlock(leaf.literal, images, section);
      } else {
        out += leaf.literal;
      }
      return;
    case NodeKind::CodeBlock:
      out += renderCodeBlock(leaf.info, leaf.literal, highlight::highlightCode);
      return;
    default:
      break;
  }

  if (parent->kind == NodeKind::Paragraph || parent->kind == NodeKind::TableCell) {
    switch (leaf.kind) {
      case NodeKind::Text:
        appendEscapedText(out, leaf.literal);
        return;
      case NodeKind::Code:
        out += "<code>";
        out += escapeCode(leaf.literal);
        out += "</code>";
        return;
      default:
        log::warn("unexpected type", {{"type", typeName(leaf)}});
        return;
    }
  }
}

struct Markup {
  std::string_view open;
  std::string_view close;
};

bool isUnknownList(const Node& node) {
  return node.kind == NodeKind::List && !node.footnoteList && node.listFlags != kBulletedList &&
         node.listFlags != kNumberedList;
}

Markup containerMarkup(const Node& node) {
  switch (node.kind) {
    case NodeKind::BlockQuote:
      return {"<quote>", "</quote>"};
    case NodeKind::List:
      if (node.listFlags == kBulletedList) return {"<ul>", "</ul>"};
      if (node.listFlags == kNumberedList) return {"<ol>", "</ol>"};
      return {};
    case NodeKind::Item:
      return {"<li>", "</li>"};
    case NodeKind::Paragraph:
      // An item's paragraphs run together as the item's text.
      if (node.parent == nullptr || node.parent->kind == NodeKind::Item) return {};
      return {"<p>", "</p>"};
    case NodeKind::Table:
      return {"<table>", "</table>"};
    case NodeKind::TableHead:
      return {"<thead>", "</thead>"};
    case NodeKind::TableBody:
      return {"<tbody>", "</tbody>"};
    case NodeKind::TableRow:
      return {"<tr>", "</tr>"};
    case NodeKind::TableCell:
      return node.header ? Markup{"<th>", "</th>"} : Markup{"<td>", "</td>"};
    default:
      return {};
  }
}

std::string footnoteLink(const Node& link, int section) {
  std::string number = std::to_string(link.footnoteNumber);
  std::string id = section == 0 ? number : std::to_string(section) + "-" + number;
  return "<a data-id=\"" + id + "\" class=\"footnote-link\">" + number + "</a>";
}

// Writes a container's opening markup; false when its children are to be
// left out altogether.
bool openContainer(const Node& node, int section, std::string& out) {
  if (node.kind == NodeKind::List && node.footnoteList) {
    // The footnotes are rendered as their own list, apart from the body.
    log::debug("ignoring footnotes list");
    return false;
  }
  if (isUnknownList(node)) log::warn("unknown list flag", {{"flag", node.listFlags}});
  if (node.kind == NodeKind::Link && node.footnoteNumber > 0) out += footnoteLink(node, section);
  out += containerMarkup(node).open;
  return true;
}

void closeContainer(const Node& node, std::string& out) {
  if (isUnknownList(node)) log::warn("unknown list flag", {{"flag", node.listFlags}});
  out += containerMarkup(node).close;
}

}  // namespace

std::string generateHTML(const Node& root, const images::EncodedImages& images, int section) {
  if (section < 1) section = 0;
  std::string out;

  // Documents may nest far deeper than the call stack allows, so the tree is
  // walked with an explicit stack of open containers.
  struct Frame {
    const Node* node;
    size_t next;
  };
  std::vector<Frame> open;
  auto enter = [&](const Node& node) {
    if (markdown::isLeaf(node.kind)) {
      appendLeaf(out, node, images, section);
    } else if (openContainer(node, section, out)) {
      open.push_back({&node, 0});
    }
  };

  enter(root);
  while (!open.empty()) {
    Frame& top = open.back();
    if (top.next < top.node->children.size()) {
      enter(*top.node->children[top.next++]);
    } else {
      closeContainer(*top.node, out);
      open.pop_back();
    }
  }
  return out;
}

}  // namespace quirel::render
