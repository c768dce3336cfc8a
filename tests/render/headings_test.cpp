/*
 * Checks how headings get ids that are unique on a page and how their plain text is read. A
 * PageIds object remembers the ids handed out, so sections that share a page must share one object
 * and claim in page order. The main test goes through the same two sections twice, once with
 * anchorHeadings alone and once by rendering, and demands equal results.
 */
#include "render/headings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "markdown/parse.h"
#include "render/html.h"

namespace quirel::render {
namespace {

const Config config;

TEST(PageIds, ClaimsTheFirstFreeId) {
  struct Claim {
    const char* slug;
    const char* id;
  };
  // The claims build on one another, so their order matters. The fourth finds intro, intro-1 and
  // intro-2 taken and gets intro-3. The fifth asks for intro-1 itself and is numbered from there,
  // intro-1-1. An empty slug is handed back without being recorded. The ids footnotes and board
  // count as taken from the start, so even their first claim gets a number.
  const Claim claims[] = {
      {"intro", "intro"},
      {"intro", "intro-1"},
      {"intro-2", "intro-2"},
      {"intro", "intro-3"},
      {"intro-1", "intro-1-1"},
      {"", ""},
      {"", ""},
      {"footnotes", "footnotes-1"},
      {"board", "board-1"},
  };
  PageIds page;
  for (const auto& c : claims) EXPECT_EQ(page.claim(c.slug), c.id) << c.slug;
  EXPECT_TRUE(page.isTaken("intro-3"));
  EXPECT_FALSE(page.isTaken(""));
}

// The comparable part of a HeadingAnchor. Its node pointer is left out and checked separately.
struct Seen {
  int level;
  std::string text, fileId, id;
  bool listed;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> seen(const std::vector<HeadingAnchor>& headings) {
  std::vector<Seen> out;
  for (const auto& h : headings) out.push_back({h.level, h.text, h.fileId, h.id, h.listed});
  return out;
}

// The binder may learn the ids of a section before rendering it: both ways
// must give the same ids, in the same order.
TEST(AnchorHeadings, SameIdsAsTheRenderedBody) {
  const char* first = "# Intro\n\n## Use `x` here\n";
  const char* second =
      "<!-- ## Intro -->\n\n# Intro\n\n# Intro\n\nText[^1]\n\n[^1]: note\n\n    ## Footnote\n";
  auto one = markdown::parse(first, markdown::Syntax::WithFootnotes);
  auto two = markdown::parse(second, markdown::Syntax::WithFootnotes);

  // One object serves both sections in turn, so the second one sees what the first has claimed.
  // The rendering below starts from a fresh one.
  PageIds ahead;
  auto anchoredOne = anchorHeadings(*one, ahead);
  auto anchoredTwo = anchorHeadings(*two, ahead);

  PageIds page;
  std::vector<HeadingAnchor> renderedOne, renderedTwo;
  generateHTML(config, *one, {}, 1, page, renderedOne);
  generateHTML(config, *two, {}, 2, page, renderedTwo);

  EXPECT_EQ(seen(anchoredOne), seen(renderedOne));
  EXPECT_EQ(seen(anchoredTwo), seen(renderedTwo));
  // Section one has taken intro, so the page ids here start at intro-1, while the ids within the
  // file start at intro again. The heading inside the comment claims an id but is not listed, and
  // the one inside the footnote does not appear.
  const std::vector<Seen> expected = {
      {2, "Intro", "intro", "intro-1", false},
      {1, "Intro", "intro-1", "intro-2", true},
      {1, "Intro", "intro-2", "intro-3", true},
  };
  EXPECT_EQ(seen(renderedTwo), expected);
  // The comment is child 0 of the document, so the first visible heading is child 1.
  EXPECT_EQ(renderedTwo[1].heading, two->children[1].get());
}

TEST(HeadingText, TextAndCodeLeavesInOrder) {
  // A link gives its label and an image its description; addresses and tags add nothing.
  auto tree = markdown::parse("# *a* `b` [c](u) ![d](e.png) <span>f</span>",
                              markdown::Syntax::WithFootnotes);
  EXPECT_EQ(plainText(*tree->firstChild()), "a b c d f");
}

}  // namespace
}  // namespace quirel::render
