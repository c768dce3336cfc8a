#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "markdown/node.h"

namespace quirel::render {

// The heading ids taken on one page. The sections of a combined page share
// one, so that every heading of the page can be linked to.
class PageIds {
 public:
  // The page's own elements (the footnote lists, the scratch board) hold
  // their ids from the start: a heading that took one would hide the
  // element from the page's script.
  PageIds();

  // The slug itself while it is free, else the first free of slug-1,
  // slug-2, ... An empty slug names nothing: it is returned as it is and
  // never taken.
  std::string claim(std::string slug);
  bool isTaken(std::string_view id) const { return taken_.contains(std::string(id)); }

  // The ids one section's headings were given when an earlier pass claimed
  // the whole page's, handed out again in the same order, whatever the
  // slug: the sections of one page can then be rendered side by side.
  static PageIds given(std::vector<std::string> ids);

 private:
  std::unordered_set<std::string> taken_;
  std::vector<std::string> given_;
  size_t nextGiven_ = 0;
};

// What a heading's id is made of: the slug of its text, "section" when that
// is empty.
std::string headingSlug(std::string_view text);

// A heading as the page and its table of contents show it.
struct HeadingAnchor {
  const markdown::Node* heading = nullptr;  // valid while its tree lives
  int level = 0;
  std::string text;    // the literals of its text and code leaves, in order
  std::string fileId;  // its id on a page of its own document
  std::string id;      // its id on this page
  bool listed = true;  // false for headings of speaker notes, which no table lists
  bool empty = false;  // the heading has no content at all
};

// What a heading or link says, without its markup; a hard break counts as a
// blank.
std::string plainText(const markdown::Node& heading);

// Claims the ids of one heading after another, in document order.
class HeadingAnchors {
 public:
  explicit HeadingAnchors(PageIds& page) : page_(page) {}
  HeadingAnchor next(const markdown::Node& heading, bool listed);

 private:
  PageIds& page_;
  PageIds file_;
};

// The headings that the body of the tree shows, in document order: those of
// speaker notes included, those of the footnote list left out. The same ids
// as generateHTML gives them on the same page.
// Without notes shown, the headings of speaker notes take no id, as the
// page then leaves them out.
std::vector<HeadingAnchor> anchorHeadings(const markdown::Node& root, PageIds& page,
                                          bool notesShown = true);

}  // namespace quirel::render
