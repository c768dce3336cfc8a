/*
 * Renders the index's own text for the cover and merges the section list that the cover shows. A
 * cover takes two steps: withCoverSections makes the front matter record, then coverFragment puts
 * that record and the text from renderIntroduction through the cover template. The introduction is
 * the index's body parsed anew and stripped of its section lists and repeated title. Its links are
 * rewritten for the bound pages, but checked in the form they had in the index.
 */
#include "binder/cover.h"

#include <algorithm>
#include <set>

#include "binder/links.h"
#include "common/path.h"
#include "images/images.h"
#include "markdown/parse.h"
#include "page/page.h"
#include "render/headings.h"
#include "render/html.h"
#include "render/link_check.h"

namespace quirel::binder {

namespace {

using markdown::Node;
using markdown::NodeKind;
using markdown::WalkAction;

// A list with a link standing in an item's text that names a section, as
// the section list is read.
bool holdsSectionLink(const Node& list, const std::string& folder,
                      const std::vector<Section>& sections) {
  bool found = false;
  markdown::walk(list, [&](const Node& node) {
    // A link counts only when its grandparent is the item, as in item, paragraph, link. One
    // wrapped in emphasis inside that paragraph sits a level deeper and does not count.
    if (node.kind != NodeKind::Link || !node.parent || !node.parent->parent ||
        node.parent->parent->kind != NodeKind::Item) {
      return WalkAction::Continue;
    }
    const std::string joined = path::join(folder, node.destination);
    found = std::ranges::any_of(sections, [&](const Section& s) { return s.Path == joined; });
    // Each link overwrites the result, so the walk must stop at a match or a later link could
    // reset it to false.
    return found ? WalkAction::Stop : WalkAction::Continue;
  });
  return found;
}

// Links standing in list items were read as the section list's entries, and
// an entry whose file is missing was warned about then.
void dropListEntries(std::vector<render::WrittenLink>& links, const Node& root) {
  std::set<std::string, std::less<>> entries;
  markdown::walk(root, [&](const Node& node) {
    if (node.kind == NodeKind::Link && node.parent && node.parent->parent &&
        node.parent->parent->kind == NodeKind::Item) {
      entries.emplace(node.destination);
    }
    return WalkAction::Continue;
  });
  std::erase_if(
      links, [&](const render::WrittenLink& link) { return entries.contains(link.destination); });
}

// Compares the heading's plain text exactly with Title, not with CollectionTitle; with an empty
// Title no heading matches.
bool repeatsTitle(const Node& node, const FrontMatter& collection) {
  return node.kind == NodeKind::Heading && node.level == 1 && !collection.Title.empty() &&
         render::plainText(node) == collection.Title;
}

}  // namespace

std::string renderIntroduction(const Config& config, const IndexText& index,
                               const FrontMatter& collection, const std::vector<Section>& sections,
                               const render::LinkRewriter& links,
                               const std::vector<render::HeadingAnchor>& pageHeadings) {
  auto tree = markdown::parse(index.body, markdown::Syntax::Common);
  const std::string folder = path::dirName(index.path);
  // Only the root's direct children are tested: a matching list goes whole, other items included,
  // while one nested in a block quote stays.
  std::erase_if(tree->children, [&](const auto& child) {
    return (child->kind == NodeKind::List && holdsSectionLink(*child, folder, sections)) ||
           repeatsTitle(*child, collection);
  });
  if (tree->children.empty()) return {};
  // Must run before rewriteLinks, which replaces the destinations the check needs to see as
  // written.
  std::vector<render::WrittenLink> written = render::localLinks(*tree, index.firstLine);
  dropListEntries(written, *tree);
  render::rewriteLinks(*tree, links);
  const images::EncodedImages images = images::preEncodeImages(*tree, index.path);
  std::string html = render::generateHTML(config, *tree, images, 0);
  render::checkLinks(written, index.path, pageHeadings, html);
  return html;
}

// The web links must be sorted by their count of preceding sections, and the computed entries must
// keep one per listed section, repeats included, for those counts to fit. With computed A and B
// and web links at 0, 1 and 2, the result is web, A, web, B, web.
FrontMatter withCoverSections(const Collection& collection, const std::vector<Section>& computed) {
  FrontMatter cover = collection.frontMatter;
  std::vector<Section> sections = cover.Sections.value_or(std::vector<Section>{});
  auto web = collection.webLinks.begin();
  // Runs one turn past the last computed entry to pick up web links that end the list.
  for (size_t i = 0; i <= computed.size(); ++i) {
    for (; web != collection.webLinks.end() && web->before <= i; ++web) {
      sections.push_back(web->link);
    }
    if (i < computed.size()) sections.push_back(computed[i]);
  }
  cover.Sections = std::move(sections);
  return cover;
}

std::string collectionTitle(const FrontMatter& index) {
  return index.Title.empty() ? index.CollectionTitle : index.Title;
}

Result<std::string> coverFragment(const Config& config, const Collection& collection,
                                  const FrontMatter& cover,
                                  const std::vector<SectionTarget>& targets,
                                  const std::vector<render::HeadingAnchor>& pageHeadings) {
  const IndexText index{collection.indexPath, collection.indexBody, collection.indexFirstLine};
  std::string introduction =
      renderIntroduction(config, index, collection.frontMatter, collection.sections,
                         sectionLinks(targets, collection.indexPath), pageHeadings);
  page::pageContent content;
  content.frontMatter = cover;
  content.Body = std::move(introduction);
  return page::renderFragment(config, "cover", content);
}

}  // namespace quirel::binder
