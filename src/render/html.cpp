/*
 * Renders a document tree as HTML in one walk that adds to a single string. A leaf is written
 * whole, while a container gets its start tag before its children and its end tag after them. Tags
 * that depend on the surroundings, such as those of paragraphs, figures and formulas, are chosen
 * by looking at the node's parent and siblings. Headings claim their ids as the walk meets them
 * and are collected for the caller, so the sections of one page must be rendered in order when
 * they share a PageIds that is still claiming.
 */
#include "render/html.h"

#include <string_view>
#include <vector>

#include "format/balance.h"
#include "highlight/highlight.h"
#include "log/log.h"
#include "render/callout.h"
#include "render/code_block.h"
#include "render/emoji.h"
#include "render/inline.h"
#include "render/raw_html.h"
#include "render/text.h"

namespace quirel::render {

namespace {

using markdown::Align;
using markdown::Node;
using markdown::NodeKind;
using markdown::Task;

// List flags are compared whole, not bit by bit: a list with any further flag set matches none of
// these and is logged as unknown.
constexpr int kBulletedList = markdown::kListFirstItem;
constexpr int kNumberedList = markdown::kListFirstItem | markdown::kListNumbered;
constexpr int kDefinitionList = markdown::kListFirstItem | markdown::kListDefinition;

std::string_view typeName(const Node& node) {
  return markdown::kindName(node.kind);
}

// The nodes whose text leaves are written; a leaf anywhere else (straight in
// a list or the document) writes nothing.
bool holdsInlineContent(NodeKind kind) {
  switch (kind) {
    case NodeKind::Paragraph:
    case NodeKind::TableCell:
    case NodeKind::Heading:
    case NodeKind::Emph:
    case NodeKind::Strong:
    case NodeKind::Del:
    case NodeKind::Link:
      return true;
    default:
      return false;
  }
}

// An image with nothing but blanks around it in its paragraph stands as a
// figure of its own; anywhere else it is part of the text.
bool holdsLoneImage(const Node& paragraph) {
  const Node* image = nullptr;
  for (const auto& child : paragraph.children) {
    if (child->kind == NodeKind::Text && trimSpace(child->literal).empty()) continue;
    // Words, other markup or a second image end the search; a paragraph of blanks alone has no
    // image and fails at the end.
    if (child->kind != NodeKind::Image || image != nullptr) return false;
    image = child.get();
  }
  return image != nullptr;
}

// A displayed formula with nothing but blanks around it in its paragraph
// stands as a block of its own.
bool holdsLoneFormula(const Node& paragraph) {
  const Node* math = nullptr;
  for (const auto& child : paragraph.children) {
    if (child->kind == NodeKind::Text && trimSpace(child->literal).empty()) continue;
    // A formula not marked for display stays part of the text, even when it is alone in its
    // paragraph.
    if (child->kind != NodeKind::Math || !child->display || math != nullptr) return false;
    math = child.get();
  }
  return math != nullptr;
}

// An image inside a link has the link as its parent, so it stays in the text even when the link is
// all its paragraph holds.
bool standsAsFigure(const Node& image) {
  return image.parent != nullptr && image.parent->kind == NodeKind::Paragraph &&
         holdsLoneImage(*image.parent);
}

// The items of a tight list hold their text without paragraph elements; a
// definition's lone paragraph is its text, several keep their elements, or
// their words would run together. A lone image's figure is a block itself.
bool writesParagraphElement(const Node& paragraph) {
  // Asked once for the start tag and once for the end tag. The answer rests on the tree alone, so
  // both times it is the same and the tags stay paired.
  const Node* parent = paragraph.parent;
  if (parent == nullptr || holdsLoneImage(paragraph) || holdsLoneFormula(paragraph)) return false;
  if (parent->kind == NodeKind::Item) {
    return parent->parent == nullptr || !parent->parent->tight;
  }
  if (parent->kind == NodeKind::Term || parent->kind == NodeKind::Definition) {
    return markdown::holdsSeveralParagraphs(*parent);
  }
  return true;
}

std::string_view cellStyle(Align align) {
  switch (align) {
    case Align::Left:
      return " style=\"text-align: left\"";
    case Align::Center:
      return " style=\"text-align: center\"";
    case Align::Right:
      return " style=\"text-align: right\"";
    default:
      return {};
  }
}

// The text of a heading starts and ends where its words do.
std::string_view headingEdgesTrimmed(const Node& leaf) {
  // Only the outer edge of the first and of the last child is cut, as blanks next to inner markup
  // separate words. With "  Big " before an emphasised word, lead is 2 and trail is 1; the leaf is
  // first but not last, so "Big " remains.
  std::string_view literal = leaf.literal;
  const Node& heading = *leaf.parent;
  const bool first = heading.children.front().get() == &leaf;
  const bool last = heading.children.back().get() == &leaf;
  if (!first && !last) return literal;
  std::string_view words = trimSpace(literal);
  // For a leaf of blanks there are no words to measure from, so it must return before the pointer
  // subtraction, which needs a view into literal.
  if (words.empty()) return words;
  const size_t lead = words.data() - literal.data();
  const size_t trail = literal.size() - lead - words.size();
  if (first) literal.remove_prefix(lead);
  if (last) literal.remove_suffix(trail);
  return literal;
}

// Serves a single write: the result is moved out of out_. The config, images, page, headings and
// metadata are held by reference or view and must outlive it.
class Writer {
 public:
  Writer(const Config& config, const images::EncodedImages& images, int section, PageIds& page,
         std::vector<HeadingAnchor>& headings, std::string_view metadata)
      : config_(config),
        images_(images),
        section_(section),
        anchors_(page),
        headings_(headings),
        metadata_(metadata) {}

  std::string write(const Node& root) {
    // The title is found before the walk, since without one the metadata has to come first. With
    // one, close writes the metadata right after that heading's end tag.
    title_ = documentTitle(root);
    if (title_ == nullptr) out_ += metadata_;
    markdown::walkTree(
        root, [this](const Node& node) { return enter(node); },
        [this](const Node& node) { close(node); });
    // The Writer's own tags are paired by open and close; only raw HTML can bring in unpaired
    // ones, so other output skips the balancing.
    if (wroteRawHtml_) return format::balance(out_);
    return std::move(out_);
  }

 private:
  markdown::WalkAction enter(const Node& node) {
    if (markdown::isLeaf(node.kind)) {
      writeLeaf(node);
      return markdown::WalkAction::SkipChildren;
    }
    return open(node) ? markdown::WalkAction::Continue : markdown::WalkAction::SkipChildren;
  }

  // Writes a container's start; false when its children are left out.
  bool open(const Node& node) {
    // A false return also has to keep close from running for the node: an image has written all
    // its markup by then, and notes left out have pushed no start for close to pop.
    switch (node.kind) {
      case NodeKind::Heading:
        openHeading(node);
        return true;
      case NodeKind::Emph:
        out_ += "<em>";
        return true;
      case NodeKind::Strong:
        out_ += "<strong>";
        return true;
      case NodeKind::Del:
        out_ += "<del>";
        return true;
      case NodeKind::Link:
        if (node.footnoteNumber > 0) {
          appendFootnoteLink(out_, node, section_);
          return false;
        }
        appendLinkStart(out_, node);
        return true;
      case NodeKind::Image:
        if (standsAsFigure(node)) {
          writeFigure(node);
        } else {
          writeImage(node);
        }
        // The children hold the alt text, which is already in the attribute; walking them would
        // write it a second time.
        return false;
      case NodeKind::Notes:
        if (config_.LeaveOutNotes) return false;
        out_ += "<div class=\"notes invisible\">";
        // Taken after the start tag, so that trimming at the end cannot reach into the tag. While
        // an entry is here, openHeading counts headings as those of speaker notes.
        notesStarts_.push_back(out_.size());
        return true;
      case NodeKind::List:
        return openList(node);
      case NodeKind::Item:
        openItem(node);
        return true;
      case NodeKind::Paragraph:
        if (writesParagraphElement(node)) out_ += "<p>";
        return true;
      case NodeKind::Callout:
        appendCalloutStart(out_, config_, node);
        return true;
      case NodeKind::TableCell:
        out_ += node.header ? "<th" : "<td";
        out_ += cellStyle(node.align);
        out_ += '>';
        return true;
      default:
        // A kind without markup here, such as the root, adds nothing, but its children are still
        // walked.
        out_ += simpleMarkup(node).open;
        return true;
    }
  }

  void close(const Node& node) {
    switch (node.kind) {
      case NodeKind::Heading:
        out_ += "</h";
        out_ += std::to_string(node.level);
        out_ += '>';
        // Compared by address, so a later heading of level 1, or one inside a quote, does not
        // bring the metadata again.
        if (&node == title_) out_ += metadata_;
        return;
      case NodeKind::Emph:
        out_ += "</em>";
        return;
      case NodeKind::Strong:
        out_ += "</strong>";
        return;
      case NodeKind::Del:
        out_ += "</del>";
        return;
      case NodeKind::Link:
        out_ += "</a>";
        return;
      case NodeKind::Notes:
        // Must come before the end tag is added, as everything from the recorded start to the end
        // of out_ is trimmed.
        trimFrom(notesStarts_.back());
        notesStarts_.pop_back();
        out_ += "</div>";
        return;
      case NodeKind::List:
        closeList(node);
        return;
      case NodeKind::Paragraph:
        if (writesParagraphElement(node)) out_ += "</p>";
        return;
      case NodeKind::TableCell:
        out_ += node.header ? "</th>" : "</td>";
        return;
      default:
        out_ += simpleMarkup(node).close;
        return;
    }
  }

  struct Markup {
    std::string_view open;
    std::string_view close;
  };

  // Callouts and items take only their end tag from here: open handles both kinds before its
  // default case, because their start tags depend on the node.
  static Markup simpleMarkup(const Node& node) {
    switch (node.kind) {
      case NodeKind::BlockQuote:
        return {"<blockquote>", "</blockquote>"};
      case NodeKind::Callout:
        return {{}, "</div>"};
      case NodeKind::Item:
        return {"<li>", "</li>"};
      case NodeKind::Term:
        return {"<dt>", "</dt>"};
      case NodeKind::Definition:
        return {"<dd>", "</dd>"};
      case NodeKind::Table:
        // A table wider than the column scrolls inside its box, not the page.
        return {"<div class=\"table-box\"><table>", "</table></div>"};
      case NodeKind::TableHead:
        return {"<thead>", "</thead>"};
      case NodeKind::TableBody:
        return {"<tbody>", "</tbody>"};
      case NodeKind::TableRow:
        return {"<tr>", "</tr>"};
      default:
        return {};
    }
  }

  void openHeading(const Node& heading) {
    // Claimed before the children are written, with the text read from the tree rather than from
    // out_. Headings met inside speaker notes are marked as not listed.
    headings_.push_back(anchors_.next(heading, notesStarts_.empty()));
    out_ += "<h";
    out_ += std::to_string(heading.level);
    out_ += " id=\"";
    out_ += headings_.back().id;
    out_ += "\">";
  }

  bool openList(const Node& list) {
    if (list.footnoteList) {
      // The footnotes are rendered as their own list, apart from the body.
      log::debug("ignoring footnotes list");
      return false;
    }
    if (list.listFlags == kBulletedList) {
      out_ += "<ul>";
    } else if (list.listFlags == kNumberedList) {
      // The start attribute is written only when it differs from the browser's own default of 1: a
      // list that starts at 3 becomes <ol start="3">.
      out_ += list.start == 1 ? "<ol>" : "<ol start=\"" + std::to_string(list.start) + "\">";
    } else if (list.listFlags == kDefinitionList) {
      out_ += "<dl>";
    } else {
      // The items are still written, just without a list element around them, and closeList logs
      // the same flag once more.
      log::warn("unknown list flag", {{"flag", list.listFlags}});
    }
    return true;
  }

  void closeList(const Node& list) {
    if (list.listFlags == kBulletedList) {
      out_ += "</ul>";
    } else if (list.listFlags == kNumberedList) {
      out_ += "</ol>";
    } else if (list.listFlags == kDefinitionList) {
      out_ += "</dl>";
    } else {
      log::warn("unknown list flag", {{"flag", list.listFlags}});
    }
  }

  void openItem(const Node& item) {
    // The box's name says what its state means to someone who cannot see it.
    if (item.task == Task::Open || item.task == Task::Done) {
      const bool done = item.task == Task::Done;
      out_ += done ? "<li class=\"task\"><input type=\"checkbox\" checked disabled aria-label=\""
                   : "<li class=\"task\"><input type=\"checkbox\" disabled aria-label=\"";
      out_ += escapeAttribute(label(config_, done ? "done" : "to_do"));
      out_ += "\"/> ";
      return;
    }
    out_ += "<li>";
  }

  // The image element, its source embedded where the image could be read.
  void writeImage(const Node& image) {
    out_ += "<img src=\"";
    // Looked up by the destination exactly as the node holds it, so the map's keys must have the
    // same form.
    if (auto found = images_.find(std::string(image.destination)); found != images_.end()) {
      out_ += escapeAttribute(found->second);
    } else {
      // The image's failure has been reported when it was encoded.
      log::debug("image not pre-encoded, defaulting to original src", {{"img", image.destination}});
      out_ += escapeHref(image.destination);
    }
    out_ += "\" alt=\"";
    out_ += escapeAttribute(altText(image));
    out_ += '"';
    appendTitle(out_, image);
    out_ += "/>";
  }

  // The alt text doubles as the caption.
  void writeFigure(const Node& image) {
    out_ += "<figure>";
    writeImage(image);
    // Blanks only decide whether there is a caption; a caption that has words is written
    // untrimmed.
    if (const std::string_view caption = altText(image); !trimSpace(caption).empty()) {
      // The caption repeats the alt text, which a screen reader has read out.
      out_ += "<figcaption aria-hidden=\"true\">";
      appendEscapedText(out_, caption);
      out_ += "</figcaption>";
    }
    out_ += "</figure>";
  }

  // Reads the literal of the first child only, and is empty for an image without children. The
  // view points into the tree.
  static std::string_view altText(const Node& image) {
    const Node* alt = image.firstChild();
    return alt != nullptr ? std::string_view(alt->literal) : "";
  }

  void writeLeaf(const Node& leaf) {
    // The leaves of the first switch are written under any parent, even straight under the root.
    // Those of the second need a parent that holds inline content. Both parts read the parent, so
    // a leaf without one is dropped first.
    const Node* parent = leaf.parent;
    if (parent == nullptr) {
      log::warn("leaf node has no parent", {{"type", typeName(leaf)}});
      return;
    }
    switch (leaf.kind) {
      case NodeKind::HorizontalRule:
        out_ += "<hr/>";
        return;
      case NodeKind::Hardbreak:
        out_ += "<br/>";
        return;
      case NodeKind::HTMLBlock:
        appendRawHtml(out_, leaf.literal, config_);
        wroteRawHtml_ = true;
        return;
      case NodeKind::CodeBlock:
        out_ += renderCodeBlock(leaf.info, leaf.literal, highlight::highlightCode);
        return;
      case NodeKind::Math:
        // True when the formula stands as a block: either its parent holds no inline content, or
        // it is a displayed formula alone in its paragraph.
        appendMath(out_, leaf,
                   !holdsInlineContent(parent->kind) ||
                       (parent->kind == NodeKind::Paragraph && holdsLoneFormula(*parent)));
        return;
      default:
        break;
    }
    if (!holdsInlineContent(parent->kind)) return;
    switch (leaf.kind) {
      case NodeKind::Text:
        // Only text directly in the heading is trimmed; text in emphasis has the emphasis as its
        // parent and keeps its blanks.
        appendTextWithEmoji(out_, parent->kind == NodeKind::Heading
                                      ? headingEdgesTrimmed(leaf)
                                      : std::string_view(leaf.literal));
        return;
      case NodeKind::Code:
        appendInlineCode(out_, leaf);
        return;
      case NodeKind::HTMLSpan:
        // The writer's own markup, like a block of HTML.
        appendRawHtml(out_, leaf.literal, config_);
        wroteRawHtml_ = true;
        return;
      default:
        log::warn("unexpected type", {{"type", typeName(leaf)}});
        return;
    }
  }

  // Removes white space at both ends of what was written since `start`.
  void trimFrom(size_t start) {
    // Both lengths are measured before out_ changes. With start 10 and " hi " written since, lead
    // is 1 and kept has 2 characters: the resize to 13 drops the last blank, then the erase at 10
    // drops the first, leaving 12. The end goes first because its position counts the leading
    // blank. When all is blank, lead covers the whole content and the erase removes it.
    const std::string_view content(out_.data() + start, out_.size() - start);
    const std::string_view kept = trimSpace(content);
    const size_t lead = kept.empty() ? content.size() : kept.data() - content.data();
    out_.resize(start + lead + kept.size());
    out_.erase(start, lead);
  }

  const Config& config_;
  const images::EncodedImages& images_;
  const int section_;
  HeadingAnchors anchors_;
  std::vector<HeadingAnchor>& headings_;
  std::string out_;
  // Where the content of each open block of speaker notes begins in out_.
  std::vector<size_t> notesStarts_;
  bool wroteRawHtml_ = false;
  std::string_view metadata_;
  const Node* title_ = nullptr;
};

}  // namespace

// Looks at the root's direct children only, so a level 1 heading inside a quote, a list or speaker
// notes is never the title.
const Node* documentTitle(const Node& root) {
  for (const auto& child : root.children) {
    if (child->kind == NodeKind::Heading && child->level == 1) return child.get();
  }
  return nullptr;
}

std::string generateHTML(const Config& config, const Node& root,
                         const images::EncodedImages& images, int section, PageIds& page,
                         std::vector<HeadingAnchor>& headings, std::string_view metadata) {
  // Sections below 1 all count as 0. Ids and headings add to what page and headings already hold,
  // which is how several sections make up one page.
  return Writer(config, images, section < 1 ? 0 : section, page, headings, metadata).write(root);
}

std::string generateHTML(const Config& config, const Node& root,
                         const images::EncodedImages& images, int section) {
  // A page of its own: the ids start afresh and the collected headings are dropped on return.
  PageIds page;
  std::vector<HeadingAnchor> headings;
  return generateHTML(config, root, images, section, page, headings);
}

}  // namespace quirel::render
