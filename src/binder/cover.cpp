#include "binder/cover.h"

#include <algorithm>

#include "common/path.h"
#include "images/images.h"
#include "markdown/parse.h"
#include "render/headings.h"
#include "render/html.h"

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
    if (node.kind != NodeKind::Link || !node.parent || !node.parent->parent ||
        node.parent->parent->kind != NodeKind::Item) {
      return WalkAction::Continue;
    }
    const std::string joined = path::join(folder, node.destination);
    found = std::ranges::any_of(sections, [&](const Section& s) { return s.Path == joined; });
    return found ? WalkAction::Stop : WalkAction::Continue;
  });
  return found;
}

bool repeatsTitle(const Node& node, const FrontMatter& collection) {
  return node.kind == NodeKind::Heading && node.level == 1 && !collection.Title.empty() &&
         render::plainText(node) == collection.Title;
}

}  // namespace

std::string renderIntroduction(const Config& config, const std::string& indexPath,
                               std::string_view body, const FrontMatter& collection,
                               const std::vector<Section>& sections,
                               const render::LinkRewriter& links) {
  auto tree = markdown::parse(body, markdown::Syntax::Common);
  const std::string folder = path::dirName(indexPath);
  std::erase_if(tree->children, [&](const auto& child) {
    return (child->kind == NodeKind::List && holdsSectionLink(*child, folder, sections)) ||
           repeatsTitle(*child, collection);
  });
  if (tree->children.empty()) return {};
  render::rewriteLinks(*tree, links);
  const images::EncodedImages images = images::preEncodeImages(*tree, indexPath);
  return render::generateHTML(config, *tree, images, 0);
}

}  // namespace quirel::binder
