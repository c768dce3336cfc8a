#include "render/footnotes.h"

#include <string>
#include <vector>

#include "format/balance.h"
#include "render/emoji.h"
#include "render/inline.h"
#include "render/text.h"

namespace quirel::render {

namespace {

using markdown::Node;
using markdown::NodeKind;

// How often the reference stands in the source with its bracket not
// escaped by a backslash.
std::string itemOpening(int section, int number) {
  std::string id =
      section > 0 ? std::to_string(section) + "-" + std::to_string(number) : std::to_string(number);
  // The same list is shown in the panel and in the appendix, so a note is
  // named by a data attribute: an id would be there twice.
  return "<li data-note=\"footnote-" + id + "\" class=\"footnote\"> ";
}

// A footnote shows its text like a paragraph does, in one run: its blocks
// write no markup of their own, but for the paragraphs of a footnote that
// has several, whose words would run together.
bool openInline(std::string& out, const Node& node, int section, const Config& config) {
  switch (node.kind) {
    case NodeKind::Paragraph:
      if (node.parent && markdown::holdsSeveralParagraphs(*node.parent)) out += "<p>";
      return true;
    case NodeKind::Emph:
      out += "<em>";
      return true;
    case NodeKind::Strong:
      out += "<strong>";
      return true;
    case NodeKind::Del:
      out += "<del>";
      return true;
    case NodeKind::Link:
      if (node.footnoteNumber > 0) {
        appendFootnoteLink(out, node, section);
        return false;
      }
      appendLinkStart(out, node);
      return true;
    case NodeKind::Notes:
      // Speaker notes stay the comment they were written as.
      if (!config.LeaveOutNotes) out += node.literal;
      return false;
    default:
      return true;
  }
}

void closeInline(std::string& out, const Node& node) {
  switch (node.kind) {
    case NodeKind::Paragraph:
      if (node.parent && markdown::holdsSeveralParagraphs(*node.parent)) out += "</p>";
      return;
    case NodeKind::Emph:
      out += "</em>";
      return;
    case NodeKind::Strong:
      out += "</strong>";
      return;
    case NodeKind::Del:
      out += "</del>";
      return;
    case NodeKind::Link:
      out += "</a>";
      return;
    default:
      return;
  }
}

void appendLeaf(std::string& out, const Node& leaf, const Config& config) {
  switch (leaf.kind) {
    case NodeKind::HTMLSpan:
    case NodeKind::HTMLBlock:
      // Raw HTML is the author's own markup.
      appendRawHtml(out, leaf.literal, config);
      return;
    case NodeKind::Code:
      appendInlineCode(out, leaf);
      return;
    case NodeKind::Math:
      appendMath(out, leaf, false);
      return;
    case NodeKind::Hardbreak:
      out += "<br/>";
      return;
    default:
      appendTextWithEmoji(out, leaf.literal);
      return;
  }
}

}  // namespace

std::string generateFootnoteItem(const Config& config, const Node& node, int section) {
  std::string out;
  markdown::walkTree(
      node,
      [&](const Node& n) {
        if (markdown::isLeaf(n.kind)) {
          appendLeaf(out, n, config);
          return markdown::WalkAction::SkipChildren;
        }
        return openInline(out, n, section, config) ? markdown::WalkAction::Continue
                                                   : markdown::WalkAction::SkipChildren;
      },
      [&](const Node& n) { closeInline(out, n); });
  return out;
}

std::string generateFootnotes(const Config& config, const Node& root, int section) {
  if (section < 1) section = 0;
  std::string out = "<ol>";
  int number = 1;
  markdown::walk(root, [&](const Node& node) {
    if (node.kind != NodeKind::List || !node.footnoteList) return markdown::WalkAction::Continue;
    for (const auto& item : node.children) {
      out += itemOpening(section, number++);
      out += format::balance(generateFootnoteItem(config, *item, section));
      out += "</li>";
    }
    return markdown::WalkAction::SkipChildren;
  });
  out += "</ol>";
  return out == "<ol></ol>" ? std::string() : out;
}

std::vector<std::string> footnoteReferencesWithoutText(const Node& root) {
  std::vector<std::string> references;
  markdown::walk(root, [&](const Node& node) {
    if (node.kind == NodeKind::Notes) return markdown::WalkAction::SkipChildren;
    if (node.kind != NodeKind::Text) return markdown::WalkAction::Continue;
    std::string_view written = node.info;
    for (size_t end = written.find('\n'); end != std::string_view::npos; end = written.find('\n')) {
      references.emplace_back(written.substr(0, end));
      written.remove_prefix(end + 1);
    }
    return markdown::WalkAction::Continue;
  });
  return references;
}

}  // namespace quirel::render
