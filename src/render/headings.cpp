/*
 * Gives headings their ids and their plain text. anchorHeadings walks a tree and hands each
 * heading to HeadingAnchors::next, which claims one slug twice: in a set of its own document and
 * in the set the page shares. A second chapter's "intro" can so be "intro" in its file and
 * "intro-1" on the page. Suffixes go by who claims first, so claims must come in document order.
 */
#include "render/headings.h"

#include "render/slug.h"

namespace quirel::render {

using markdown::Node;
using markdown::NodeKind;
using markdown::WalkAction;

PageIds::PageIds() : taken_{"board", "board-content", "board-notes", "endnotes", "footnotes"} {}

PageIds PageIds::given(std::vector<std::string> ids) {
  PageIds page;
  page.given_ = std::move(ids);
  return page;
}

std::string PageIds::claim(std::string slug) {
  if (slug.empty()) return slug;
  // Given ids go out by position and are not entered in taken_, so the headings must come in the
  // order of the earlier pass. Once the list is used up, claiming works as usual.
  if (nextGiven_ < given_.size()) return std::move(given_[nextGiven_++]);
  if (taken_.insert(slug).second) return slug;
  // A suffixed id is taken too: the slugs intro, intro, intro-1 become intro, intro-1, intro-1-1.
  for (int suffix = 1;; ++suffix) {
    std::string id = slug + "-" + std::to_string(suffix);
    if (taken_.insert(id).second) return id;
  }
}

std::string plainText(const Node& heading) {
  std::string text;
  markdown::walk(heading, [&](const Node& node) {
    if (node.kind == NodeKind::Text || node.kind == NodeKind::Code || node.kind == NodeKind::Math) {
      text.append(node.literal);
    } else if (node.kind == NodeKind::Hardbreak) {
      text.push_back(' ');
    }
    return WalkAction::Continue;
  });
  return text;
}

std::string headingSlug(std::string_view text) {
  // An id may not be empty: a heading with nothing to make a slug of (only
  // punctuation, or nothing at all) is a section like any other.
  std::string slug = makeSlug(text);
  return slug.empty() ? "section" : slug;
}

HeadingAnchor HeadingAnchors::next(const Node& heading, bool listed) {
  HeadingAnchor anchor;
  anchor.heading = &heading;
  anchor.level = heading.level;
  anchor.text = plainText(heading);
  const std::string slug = headingSlug(anchor.text);
  anchor.fileId = file_.claim(slug);
  anchor.id = page_.claim(slug);
  anchor.listed = listed;
  anchor.empty = heading.children.empty();
  return anchor;
}

// Has to meet the same headings in the same order as the Writer in html.cpp, or the suffixes would
// differ; the footnote list is therefore skipped here as it is there.
std::vector<HeadingAnchor> anchorHeadings(const Node& root, PageIds& page, bool notesShown) {
  std::vector<HeadingAnchor> headings;
  HeadingAnchors anchors(page);
  const auto visit = [&](const Node& node, bool listed) {
    if (node.kind == NodeKind::Heading) headings.push_back(anchors.next(node, listed));
    if (node.kind == NodeKind::List && node.footnoteList) return WalkAction::SkipChildren;
    return WalkAction::Continue;
  };
  markdown::walk(root, [&](const Node& node) {
    if (node.kind != NodeKind::Notes) return visit(node, true);
    if (!notesShown) return WalkAction::SkipChildren;
    // Notes hold no further notes, so this goes one level deep at most.
    markdown::walk(node, [&](const Node& inner) { return visit(inner, false); });
    return WalkAction::SkipChildren;
  });
  return headings;
}

}  // namespace quirel::render
