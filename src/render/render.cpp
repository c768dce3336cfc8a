/*
 * Turns one document into a finished page in two stages. renderSection reads and parses the text,
 * prepares the tree, writes the HTML and collects the parts in a renderedSection; sectionPage then
 * fits these into the page template and formats the result, and Render chains the two. The tree is
 * changed in place along the way, so the order of steps in renderSection matters: later ones read
 * what earlier ones left. A document that cannot be read or templates that do not load come back
 * as errors, while lesser troubles are only logged.
 */
#include "render/render.h"

#include <algorithm>
#include <optional>

#include "format/format.h"
#include "images/images.h"
#include "log/log.h"
#include "markdown/parse.h"
#include "markdown/parse_cost.h"
#include "page/page.h"
#include "render/footnotes.h"
#include "render/html.h"
#include "render/link_check.h"
#include "render/math_check.h"
#include "render/page_settings.h"
#include "render/toc.h"

namespace quirel::render {

namespace {

// The metadata block of the front matter. Templates that do not load stop
// the page; one that fails to execute is left out, which is worth a warning
// only where the document has a title for it to follow.
Result<std::string> metadataBlock(const Config& config, const FrontMatter& frontMatter,
                                  const markdown::Node& root) {
  auto templates = page::pageTemplates(config);
  if (!templates) return std::unexpected(templates.error());
  page::pageContent content;
  content.frontMatter = frontMatter;
  auto fragment = page::renderFragment(config, *templates, "frontmatter", content);
  const bool titled = documentTitle(root) != nullptr;
  if (!titled) log::debug("no title found, inserting frontmatter at the top");
  if (fragment) return fragment;
  if (titled) log::warn("failed to render frontmatter fragment", {{"err", fragment.error()}});
  // An empty string is a success to the caller, so the page goes on without the block.
  return std::string();
}

// Notes left out go before anything reads the tree: their images are not
// fetched and their headings take no id.
void dropNotes(markdown::Node& root) {
  markdown::walkTree(
      root,
      [](markdown::Node& node) {
        // Children are erased on entering their parent, before the walk goes down to them. The
        // root itself is not tested.
        std::erase_if(node.children,
                      [](const auto& child) { return child->kind == markdown::NodeKind::Notes; });
        return markdown::WalkAction::Continue;
      },
      [](markdown::Node&) {});
}

// The parser counts lines from the end of the front matter; a formula is
// named by its line in the file.
void countLinesFromFileStart(markdown::Node& root, int frontMatterLines) {
  if (frontMatterLines == 0) return;
  markdown::walkTree(
      root,
      [&](markdown::Node& node) {
        if (node.kind == markdown::NodeKind::Math) node.start += frontMatterLines;
        return markdown::WalkAction::Continue;
      },
      [](markdown::Node&) {});
}

}  // namespace

void rewriteLinks(markdown::Node& root, const LinkRewriter& links) {
  if (!links) return;
  // New destinations go where the tree's texts are, to be freed with them.
  std::optional<markdown::NodeArenaScope> scope;
  // The optional lets the scope outlive this if and last through the walk; a tree without storage
  // gets none.
  if (root.storage) scope.emplace(root);
  markdown::walkTree(
      root,
      [&](markdown::Node& node) {
        if (node.kind == markdown::NodeKind::Link && node.footnoteNumber == 0) {
          if (std::optional<std::string> rewritten = links(node.destination)) {
            node.destination.assign(*rewritten);
            // Set only when rewritten; a link the rewriter declines keeps both its destination and
            // its flag.
            node.internal = true;
          }
        }
        return markdown::WalkAction::Continue;
      },
      [](markdown::Node&) {});
}

Result<renderedSection> renderSection(const Config& config, const std::string& path,
                                      const std::string& collectionTitle, int section,
                                      const CollectionContext& collection) {
  // A fresh set of ids, so nothing claimed on another page affects the ids here.
  PageIds page;
  return renderSection(config, path, collectionTitle, section, page, collection);
}

Result<renderedSection> renderSection(const Config& config, const std::string& path,
                                      const std::string& collectionTitle, int section,
                                      PageIds& page, const CollectionContext& collection) {
  auto text = markdown::readDocument(path, markdown::Report::Warnings);
  if (!text) return std::unexpected(text.error());
  std::string body;
  FrontMatter frontMatter = markdown::readFrontMatter(*text, path, body);
  // A collection's title replaces the document's own; an empty one leaves it alone.
  if (!collectionTitle.empty()) frontMatter.CollectionTitle = collectionTitle;
  renderedSection result;
  result.config = withFrontMatter(config, frontMatter, path);
  const Config& pageConfig = result.config;

  auto tree = markdown::parse(body, markdown::Syntax::WithFootnotes);
  if (pageConfig.ShowAST) markdown::showAST(*tree);
  if (pageConfig.LeaveOutNotes) dropNotes(*tree);
  const int firstLine = firstLineOf(*text, body);
  // Taken before rewriteLinks, so that checkLinks later gets the destinations as the writer gave
  // them, not the rewritten ones.
  const std::vector<WrittenLink> links = localLinks(*tree, firstLine);
  rewriteLinks(*tree, collection.links);
  if (tree->uses & markdown::kUsesMath) {
    // Has to come before checkFormulas, which would otherwise see lines counted from the body.
    countLinesFromFileStart(*tree, firstLine - 1);
    checkFormulas(*tree, path);
  }

  for (const std::string& reference : footnoteReferencesWithoutText(*tree)) {
    log::warn("footnote without its text", {{"file", path}, {"ref", reference}});
  }
  images::EncodedImages encoded = images::preEncodeImages(*tree, path, firstLine);

  auto metadata = metadataBlock(pageConfig, frontMatter, *tree);
  if (!metadata) return std::unexpected(metadata.error());
  // Fills result.Headings and claims their ids on page. The link check, the contents and the
  // search passages below all read those headings, so they cannot move above this call.
  result.Body = generateHTML(pageConfig, *tree, encoded, section, page, result.Headings, *metadata);
  checkLinks(links, path, result.Headings, result.Body);
  // Section 0 takes its own contents, or those of the whole collection when chapters are given.
  // From section 1 up, ToC stays empty.
  if (section < 1 && collection.chapters.empty()) {
    result.ToC = generateToC(result.Headings, label(pageConfig, "contents"));
  } else if (section < 1) {
    result.ToC =
        generateBookToC(collection.chapters, result.Headings, label(pageConfig, "contents"));
  }
  result.Footnotes = generateFootnotes(pageConfig, *tree, section);
  result.frontMatter = std::move(frontMatter);
  result.uses = tree->uses;
  // searchPassages matches headings to nodes by pointer, so it has to run before the loop below
  // clears them.
  if (collection.wantPassages) result.passages = searchPassages(*tree, result.Headings);
  // The headings are returned but the tree is not; a pointer kept here would dangle.
  for (HeadingAnchor& heading : result.Headings) heading.heading = nullptr;
  return result;
}

Result<std::string> Render(const Config& config, const std::string& path,
                           const std::string& collectionTitle, int section,
                           const CollectionContext& collection) {
  auto rendered = renderSection(config, path, collectionTitle, section, collection);
  if (!rendered) return std::unexpected(rendered.error());
  return sectionPage(std::move(*rendered), collection);
}

Result<std::string> sectionPage(renderedSection&& rendered, const CollectionContext& collection) {
  page::pageContent content;
  // Must come before the front matter is moved out below, since the title may be read from it.
  content.Title = pageTitle(rendered.frontMatter, rendered.Headings);
  const Config& pageConfig = rendered.config;
  content.frontMatter = std::move(rendered.frontMatter);
  content.Body = std::move(rendered.Body);
  content.ToC = std::move(rendered.ToC);
  content.Footnotes = std::move(rendered.Footnotes);
  content.CollectionPage = collection.coverPage;
  content.Previous = collection.previous;
  content.Next = collection.next;
  content.uses = rendered.uses;
  // Without chapters the page belongs to no collection that could be searched, so SearchPage is
  // left unset even if a cover page is named.
  if (!collection.chapters.empty()) content.SearchPage = collection.coverPage;
  auto document = page::renderDocument(pageConfig, content);
  if (!document) return std::unexpected(document.error());
  return format::format(*document);
}

}  // namespace quirel::render
