#include "format/format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "format/classify.h"
#include "format/tree.h"

namespace quirel::format {
namespace {

constexpr std::size_t kIndentWidth = 2;
// Indentation stops growing here: every extra level of nesting would add a
// full copy of the indentation to each of its lines, so a page nested
// thousands of blocks deep would otherwise grow quadratically. Real pages
// stay far below this.
constexpr std::size_t kMaxIndentLevel = 100;

bool isHtmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isTrailingSpace(char c) {
  return c == ' ' || c == '\t' || c == '\f' || c == '\v';
}

// CR LF and lone CR become LF.
std::string normalizeLineBreaks(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      result += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

bool hasCarriageReturn(std::string_view text) {
  return std::memchr(text.data(), '\r', text.size()) != nullptr;
}

// Visits a subtree in document order without recursion: `enter` and `leave`
// for elements, `visit` for texts and leaves.
template <class Enter, class Visit, class Leave>
void walkSubtree(const Tree& tree, NodeId root, Enter enter, Visit visit, Leave leave) {
  const std::vector<Node>& nodes = tree.nodes;
  NodeId id = root;
  while (true) {
    const Node& node = nodes[id];
    if (node.kind == NodeKind::Element) {
      enter(node);
      if (node.firstChild != kNoNode) {
        id = node.firstChild;
        continue;
      }
      leave(node);
    } else {
      visit(node);
    }
    while (id != root && nodes[id].nextSibling == kNoNode) {
      id = nodes[id].parent;
      leave(nodes[id]);
    }
    if (id == root) return;
    id = nodes[id].nextSibling;
  }
}

struct Writer {
  const Tree& tree;
  const Classification& kinds;
  const bool condense;
  const std::size_t baseLevel;  // of the top-level nodes
  std::string out{};
  std::size_t trimFloor = 0;  // raw output ends here; trimming never reaches behind it
  bool afterInline = false;   // the last thing written was inline content

  void trimLineEnd() {
    while (out.size() > trimFloor && isTrailingSpace(out.back())) out.pop_back();
  }

  void startLine(std::size_t level) {
    if (out.empty()) return;
    trimLineEnd();
    out += '\n';
    out.append(std::min(level, kMaxIndentLevel) * kIndentWidth, ' ');
  }

  // A node that would start a line stays on the current one where a line
  // break would show as a blank the writer never typed.
  void startLineIf(bool mayBreak, std::size_t level) {
    if (mayBreak) startLine(level);
  }

  // Tags, comments and the doctype: as written, only line breaks unified.
  // Blanks at the end of a line inside a tag may belong to an attribute
  // value, so they stay.
  void appendMarkup(std::string_view markup) {
    if (hasCarriageReturn(markup)) {
      out += normalizeLineBreaks(markup);
    } else {
      out.append(markup);
    }
  }

  void appendVerbatim(std::string_view text) {
    if (hasCarriageReturn(text)) {
      out += normalizeLineBreaks(text);
    } else {
      out.append(text);
    }
  }

  // Outer whitespace shrinks to one space, which separates the text from
  // inline neighbours on its line and disappears at a line's start or end.
  // Inner lines are re-indented to `level`.
  void writeText(std::string_view text, std::size_t level, bool continuing) {
    std::string normalized;
    if (hasCarriageReturn(text)) {
      normalized = normalizeLineBreaks(text);
      text = normalized;
    }
    const auto first = std::ranges::find_if_not(text, isHtmlSpace) - text.begin();
    if (static_cast<std::size_t>(first) == text.size()) {
      // Alone on a line it would vanish, so what follows starts a new line
      // and the line break is the blank.
      if (continuing) out += ' ';
      afterInline = continuing;
      return;
    }
    const auto last =
        text.rend() - std::ranges::find_if_not(text.rbegin(), text.rend(), isHtmlSpace);
    const std::string_view core = text.substr(first, last - first);

    if (continuing) {
      if (first > 0) out += ' ';
    } else {
      startLine(level);
    }
    std::size_t pos = 0;
    while (true) {
      const void* found = std::memchr(core.data() + pos, '\n', core.size() - pos);
      const std::size_t end = found ? static_cast<const char*>(found) - core.data() : core.size();
      out.append(core.substr(pos, end - pos));
      if (!found) break;
      pos = end + 1;
      startLine(level);
      while (pos < core.size() && core[pos] == ' ') ++pos;
    }
    if (static_cast<std::size_t>(last) < text.size()) out += ' ';
    afterInline = true;
  }

  void writeLeaf(const Node& node, std::size_t level, bool mayBreak) {
    startLineIf(mayBreak, level);
    appendMarkup(node.text);
    afterInline = false;
  }

  void writeRaw(NodeId id, std::size_t level, bool mayBreak) {
    startLineIf(mayBreak, level);
    walkSubtree(
        tree, id, [&](const Node& node) { appendVerbatim(node.text); },
        [&](const Node& node) { appendVerbatim(node.text); },
        [&](const Node& node) {
          if (node.hasEndTag) appendVerbatim(node.endTag);
        });
    trimFloor = out.size();
    afterInline = false;
  }

  // The element and everything in it on the current line; only line breaks
  // inside its texts can break it.
  void writeOneLine(NodeId id, std::size_t level) {
    walkSubtree(
        tree, id, [&](const Node& node) { appendMarkup(node.text); },
        [&](const Node& node) { writeText(node.text, level, true); },
        [&](const Node& node) {
          if (node.hasEndTag) appendMarkup(node.endTag);
        });
  }

  // Writes the element on one line when that form stands; false (with
  // nothing written but the line start) when it must be laid out as a block.
  bool tryOneLine(NodeId id, std::size_t level, bool mayBreak) {
    const bool isInline = kinds.isInline[id];
    if (isInline && afterInline) {
      writeOneLine(id, level);
      return true;
    }
    startLineIf(mayBreak, level);
    const std::size_t lineStart = out.size();
    writeOneLine(id, level);
    if (isInline || out.find('\n', lineStart) == std::string::npos) {
      afterInline = isInline;
      return true;
    }
    out.resize(lineStart);
    return false;
  }

  struct Frame {
    NodeId element;
    std::size_t level;       // of the element itself
    std::size_t childLevel;  // one deeper only when an end tag closes it
    NodeId nextChild;
    bool softBehind;  // the spot behind the last child written (or the start tag)
    bool softAfter;   // the spot behind the element, seen from outside it
  };

  static bool isEdge(Flow flow) { return flow == Flow::Block || flow == Flow::Boxed; }

  Frame frameFor(NodeId id, std::size_t level, const Frame& parent) const {
    const Node& node = tree.nodes[id];
    bool softAfter = isEdge(tree.nodes[parent.element].flow) || parent.softAfter;
    if (node.nextSibling != kNoNode) softAfter = kinds.softStart(node.nextSibling);
    const bool softInside =
        isEdge(node.flow) || (node.flow == Flow::Transparent && parent.softBehind);
    return {id, level, node.hasEndTag ? level + 1 : level, node.firstChild, softInside, softAfter};
  }

  // The spot behind a child just written, for the frame that holds it.
  void passed(Frame& frame, NodeId id) const {
    if (!isInvisible(tree.nodes[id])) frame.softBehind = kinds.softEnd(id);
  }

  void closeFrame(const Frame& frame) {
    const Node& element = tree.nodes[frame.element];
    if (frame.element != kRootNode && element.hasEndTag) {
      startLineIf(frame.softBehind || isEdge(element.flow) || frame.softAfter, frame.level);
      appendMarkup(element.endTag);
      afterInline = false;
    }
  }

  void write() {
    std::vector<Frame> stack{
        {kRootNode, baseLevel, baseLevel, tree.nodes[kRootNode].firstChild, true, true}};
    while (!stack.empty()) {
      Frame& frame = stack.back();
      if (frame.nextChild == kNoNode) {
        closeFrame(frame);
        const Frame closed = frame;
        stack.pop_back();
        if (!stack.empty()) {
          const Flow flow = tree.nodes[closed.element].flow;
          stack.back().softBehind = isEdge(flow) ? flow == Flow::Block : closed.softBehind;
        }
        continue;
      }
      const NodeId id = frame.nextChild;
      const std::size_t level = frame.childLevel;
      const Node& node = tree.nodes[id];
      frame.nextChild = node.nextSibling;
      const bool mayBreak = frame.softBehind || kinds.softStart(id);

      if (node.kind == NodeKind::Text) {
        writeText(node.text, level, (condense && afterInline) || !mayBreak);
        passed(frame, id);
        continue;
      }
      if (node.kind == NodeKind::Leaf) {
        writeLeaf(node, level, mayBreak);
        passed(frame, id);
        continue;
      }
      if (node.raw) {
        writeRaw(id, level, mayBreak);
        passed(frame, id);
        continue;
      }
      const bool oneLineCandidate =
          condense && kinds.childrenInline[id] && (node.hasEndTag || kinds.isInline[id]);
      if (oneLineCandidate) {
        if (tryOneLine(id, level, mayBreak)) {
          passed(frame, id);
          continue;
        }
      } else {
        startLineIf(mayBreak, level);
      }
      appendMarkup(node.text);
      afterInline = false;
      if (node.firstChild == kNoNode) {
        if (node.hasEndTag) appendMarkup(node.endTag);
        passed(frame, id);
        continue;
      }
      const Frame child = frameFor(id, level, frame);
      stack.push_back(child);  // invalidates `frame`
    }
    trimLineEnd();
  }
};

}  // namespace

std::string format(std::string_view html, Layout layout) {
  return formatAt(html, 0, layout);
}

std::string formatAt(std::string_view html, std::size_t level, Layout layout) {
  const Tree tree = buildTree(html);
  const Classification kinds = classify(tree);
  Writer writer{tree, kinds, layout == Layout::Condensed, level};
  writer.out.reserve(html.size() + html.size() / 4);
  writer.write();
  return std::move(writer.out);
}

}  // namespace quirel::format
