#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/error.h"
#include "markdown/frontmatter.h"
#include "markdown/node.h"
#include "render/headings.h"
#include "render/search_text.h"
#include "settings/config.h"

namespace quirel::render {

struct renderedSection {
  std::string Body;
  std::string Footnotes;
  std::string ToC;
  FrontMatter frontMatter;
  std::vector<HeadingAnchor> Headings;  // what the body shows, in order; no tree behind them
  Config config;          // the settings for its page: the front matter's over the caller's
  std::uint8_t uses = 0;  // markdown::kUses...: what the page must carry
  std::vector<SearchPassage> passages;  // only when the collection asked for them
};

// Given a link's destination as written, the one to write instead, or
// nothing to keep it.
using LinkRewriter = std::function<std::optional<std::string>(std::string_view destination)>;

// What binding a collection adds to the rendering of one of its sections.
struct CollectionContext {
  std::string coverPage;  // file name of the page the collection title links to
  LinkRewriter links;     // for links to other sections; may be empty
  // The pages before and after this one in the collection's order, by
  // name and file name; an empty path where there is none.
  Section previous;
  Section next;
  // Every section page of the collection in order, by name and file name;
  // this page's own entry has an empty path. Empty outside a collection.
  std::vector<Section> chapters;
  // Whether the section's text is wanted for the collection's search.
  bool wantPassages = false;
};

// Rewrites the destinations of the links (not footnote references) in the tree.
void rewriteLinks(markdown::Node& root, const LinkRewriter& links);

// One document as a page of its own (section 0) or as a section of a
// combined collection (1, 2, ...).
Result<renderedSection> renderSection(const Config& config, const std::string& path,
                                      const std::string& collectionTitle, int section,
                                      const CollectionContext& collection = {});

// The same on a page that holds other sections too: the heading ids are
// claimed on `page`, shared by all sections of the page.
Result<renderedSection> renderSection(const Config& config, const std::string& path,
                                      const std::string& collectionTitle, int section,
                                      PageIds& page, const CollectionContext& collection = {});

// The whole, pretty-printed page of a rendered section; a page of a
// collection's leads its search to the cover.
Result<std::string> sectionPage(renderedSection&& rendered, const CollectionContext& collection);

// The whole, pretty-printed page of one document.
Result<std::string> Render(const Config& config, const std::string& path,
                           const std::string& collectionTitle, int section,
                           const CollectionContext& collection = {});

}  // namespace quirel::render
