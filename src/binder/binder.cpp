/*
 * Binds a collection, meaning an index file and the sections it lists, into a cover with one page
 * per section file, or into a single combined page. Bind() reads the index and binds it to an
 * output, bindPages() takes a collection already read and keeps its pages in memory, and
 * bindSectionPage() renders one section's page alone. Page paths are planned before rendering
 * starts, and finished pages leave through the output's emit. Repeated files are recognised by
 * first[i] == i, which holds at a file's first listing, so code that walks the sections has to
 * decide what a repeat means there.
 */
#include "binder/binder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>
#include <utility>

#include "binder/combined_page.h"
#include "binder/cover.h"
#include "binder/in_order.h"
#include "binder/links.h"
#include "binder/search_corpus.h"
#include "common/file.h"
#include "common/html_text.h"
#include "common/path.h"
#include "common/uri.h"
#include "format/format.h"
#include "log/log.h"
#include "markdown/parse.h"
#include "markdown/parse_cost.h"
#include "page/page.h"
#include "render/headings.h"
#include "render/output_file.h"
#include "render/page_settings.h"
#include "render/render.h"
#include "render/text.h"
#include "render/toc.h"

namespace quirel::binder {

namespace {

using markdown::Node;
using markdown::NodeKind;
using markdown::WalkAction;

// The block of the index that holds the node: a child of the root.
const Node* topBlock(const Node& node) {
  // Climbs until the parent is the root, so a link in root > list > item > paragraph > link gives
  // the list. The root itself comes back unchanged.
  const Node* block = &node;
  while (block->parent && block->parent->parent) block = block->parent;
  return block;
}

// The pages before and after section i's in the list's order, each file
// once: the cover comes before the first section. `first` is
// firstListings() of the sections.
std::pair<Section, Section> neighbours(const Collection& collection, const PagePlan& pages,
                                       const std::vector<size_t>& first, size_t i) {
  auto entry = [&](size_t k) {
    return Section{collection.sections[k].Name, std::string(path::baseName(pages.pages[k]))};
  };
  // The cover stands as the previous page unless the loop finds an earlier section of another
  // file.
  Section previous{collectionTitle(collection.frontMatter),
                   std::string(path::baseName(pages.cover))};
  // The test runs before the decrement, so k goes from i - 1 down to 0 and the body is skipped for
  // i = 0. Comparing with first[i] matters for a repeat: files A, A give first = 0, 0, and from i
  // = 1 entry 0 is the same file, so the cover stays.
  for (size_t k = i; k-- > 0;) {
    if (first[k] == k && first[k] != first[i]) {
      previous = entry(k);
      break;
    }
  }
  // Stays empty when no new file follows. For files A, B, A, C first is 0, 1, 0, 3, so from B the
  // repeat at 2 is passed over and C comes next.
  Section next;
  for (size_t k = i + 1; k < first.size(); ++k) {
    if (first[k] == k) {
      next = entry(k);
      break;
    }
  }
  return {previous, next};
}

// The sections of the collection as the contents of section i's page list
// them: each file once, section i's own entry without a page.
std::vector<Section> chapterList(const Collection& collection, const PagePlan& pages,
                                 const std::vector<size_t>& first, size_t i) {
  std::vector<Section> chapters;
  for (size_t k = 0; k < first.size(); ++k) {
    if (first[k] != k) continue;
    // Compared with first[i] rather than i, so that a repeat still marks its own file: with A, B,
    // A and i = 2, entry 0 is the one left without a page.
    chapters.push_back(
        {collection.sections[k].Name,
         k == first[i] ? std::string() : std::string(path::baseName(pages.pages[k]))});
  }
  return chapters;
}

// The plan under the names the output gives its files.
PagePlan namedBy(PagePlan plan, const PageOutput& output) {
  // Without a fileOf the planned paths stand; neither writtenPages() nor bindPages() sets one.
  if (!output.fileOf) return plan;
  plan.cover = output.fileOf(plan.cover);
  for (std::string& page : plan.pages) page = output.fileOf(page);
  return plan;
}

Status bindPlanned(const Config& config, const Collection& collection, const std::string& mode,
                   const PageOutput& output) {
  // Any mode other than "combined" binds a cover and separate section pages.
  const bool combined = mode == "combined";
  // Planned before any file is made, so that no input is touched.
  auto pages = planPages(config, collection.indexPath, collection.sections, !combined);
  if (!pages) return std::unexpected(pages.error());
  const PagePlan named = namedBy(std::move(*pages), output);
  return combined ? bindPrint(config, collection, named, output)
                  : bindWeb(config, collection, named, output);
}

}  // namespace

// Puts the path in front of the message so that the user learns which section failed, unless the
// message already names it: "cannot read" for a.md becomes "a.md: cannot read".
Error sectionFailure(const std::string& path, const Error& error) {
  if (error.message.find(path) != std::string::npos) return error;
  return Error{path + ": " + error.message};
}

PageOutput writtenPages() {
  PageOutput output;
  output.emit = [](const std::string& path, std::string page) -> Status {
    return replaceFile(path, page, 0666);
  };
  return output;
}

Result<Collection> readCollection(const std::string& indexPath) {
  auto text = markdown::readDocument(indexPath, markdown::Report::Warnings);
  if (!text) return std::unexpected(text.error());

  Collection collection;
  collection.indexPath = indexPath;
  // This call also fills indexBody, which firstLineOf() needs on the next line, so the two can't
  // be swapped.
  collection.frontMatter = markdown::readFrontMatter(*text, indexPath, collection.indexBody);
  collection.indexFirstLine = render::firstLineOf(*text, collection.indexBody);
  // A missing title is no failure: the placeholder goes into the front matter, where the section
  // pages and the cover pick it up.
  if (collection.frontMatter.CollectionTitle.empty()) {
    log::warn("no collection title specified!");
    collection.frontMatter.CollectionTitle = "untitled collection";
  }

  SectionList list = sectionsOf(indexPath, *text);
  collection.sections = std::move(list.sections);
  collection.webLinks = std::move(list.webLinks);
  collection.missing = std::move(list.missing);
  return collection;
}

Result<int> Bind(const Config& config, const std::string& indexPath, const std::string& mode,
                 const PageOutput& output) {
  // Only a failure matters here; the returned folder isn't used, as the page paths come from
  // planPages().
  Result<std::string> made = render::makeOutputFolderFor(config, indexPath);
  if (!made) return std::unexpected(made.error());
  auto collection = readCollection(indexPath);
  if (!collection) return std::unexpected(collection.error());
  if (Status bound = bindPlanned(config, *collection, mode, output); !bound) {
    return std::unexpected(bound.error());
  }
  if (mode == "combined") return 1;
  const std::vector<size_t> first = firstListings(collection->sections);
  // Starts at 1 for the cover, then adds each file at its first listing: sections A, B, A make 3
  // pages.
  int written = 1;
  for (size_t i = 0; i < first.size(); ++i) written += first[i] == i ? 1 : 0;
  return written;
}

Result<std::vector<BoundPage>> bindPages(const Config& config, const Collection& collection,
                                         const std::string& mode) {
  std::vector<BoundPage> pages;
  PageOutput memory;
  // Collects pages in the order they are emitted, so with separate pages the cover comes last. If
  // binding fails, the pages gathered so far are dropped with the local vector.
  memory.emit = [&pages](const std::string& path, std::string page) -> Status {
    pages.push_back(BoundPage{path, std::move(page)});
    return {};
  };
  if (Status bound = bindPlanned(config, collection, mode, memory); !bound) {
    return std::unexpected(bound.error());
  }
  return pages;
}

Result<BoundPage> bindSectionPage(const Config& config, const Collection& collection,
                                  const Section& section) {
  auto pages = planPages(config, collection.indexPath, collection.sections, true);
  if (!pages) return std::unexpected(pages.error());
  // Accepts a section of the collection itself or a copy with the same path. A repeated file
  // resolves to its first listing, since the path already matches there.
  auto found = std::ranges::find_if(collection.sections, [&](const Section& s) {
    return &s == &section || s.Path == section.Path;
  });
  if (found == collection.sections.end()) {
    return std::unexpected(Error{"not a section of the collection: " + section.Path});
  }
  const size_t index = found - collection.sections.begin();
  const std::string& path = pages->pages[index];
  std::vector<SectionTarget> targets = separatedTargets(collection.sections, *pages);
  const std::string coverPage(path::baseName(pages->cover));
  addIndexTarget(targets, collection.indexPath, coverPage);
  const std::vector<size_t> first = firstListings(collection.sections);
  const auto [previous, next] = neighbours(collection, *pages, first, index);
  const render::CollectionContext context{coverPage, sectionLinks(targets, section.Path), previous,
                                          next, chapterList(collection, *pages, first, index)};
  // Layers the index's front matter over the settings as bindWeb() does, so that a page bound
  // alone follows the same collection settings.
  const Config indexConfig =
      render::withFrontMatter(config, collection.frontMatter, collection.indexPath);
  auto page =
      render::Render(indexConfig, section.Path, collection.frontMatter.CollectionTitle, 0, context);
  if (!page) return std::unexpected(page.error());
  return BoundPage{path, std::move(*page)};
}

SectionList sectionsOf(const std::string& indexPath, std::string_view text) {
  auto tree = markdown::parse(text, markdown::Syntax::Common);
  // Relative destinations are resolved against the index's own folder, not the working directory.
  const std::string folder = path::dirName(indexPath);
  std::vector<Section> sections;
  std::set<const Node*> listsOfSections;
  // Web links wait here with their top block until the walk is over, because the section that
  // makes their list count may come after them. The node pointers need the tree to stay alive
  // until then.
  std::vector<std::pair<ListedLink, const Node*>> webLinks;
  std::vector<std::string> missing;
  markdown::walk(*tree, [&](const Node& node) {
    // A list inside a comment is the writer's way to leave sections out.
    if (node.kind == NodeKind::Notes) return WalkAction::SkipChildren;
    // Only links standing directly in the text of a list item: item >
    // paragraph > link. Links inside emphasis or elsewhere are passed over.
    if (node.kind != NodeKind::Link || !node.parent || !node.parent->parent ||
        node.parent->parent->kind != NodeKind::Item) {
      return WalkAction::Continue;
    }
    // A destination with a scheme is never looked up on disk. sections.size() records how many
    // sections come before the link: after two sections it is 2.
    if (hasScheme(node.destination)) {
      Section link{render::plainText(node), std::string(node.destination)};
      webLinks.push_back({ListedLink{std::move(link), sections.size()}, topBlock(node)});
      return WalkAction::Continue;
    }
    std::string joined = path::join(folder, node.destination);
    struct stat st {};
    // A listed file that can't be found is logged and remembered as missing, and the rest of the
    // index is still read.
    if (::stat(joined.c_str(), &st) != 0) {
      log::warn("file not found, skipping",
                {{"file", joined}, {"err", systemError("stat", joined, errno)}});
      missing.push_back(std::move(joined));
      return WalkAction::Continue;
    }
    // The whole label, markup and all, as the cover's list shows it.
    std::string name = render::plainText(node);
    // An empty label only earns a warning, and the section is kept. The warning has to come before
    // the next line, which moves the path away.
    if (node.firstChild() == nullptr) log::warn("link node has no first child", {{"dst", joined}});
    sections.push_back(Section{std::move(name), std::move(joined)});
    listsOfSections.insert(topBlock(node));
    return WalkAction::Continue;
  });

  // Checked first so that the sections are formatted only when the message will be logged.
  if (log::enabled(log::Level::Debug)) {
    log::debug("extracted document sections", {{"sections", formatSections(sections)}});
  }
  // The cover leaves out of the index's text exactly the lists that name
  // sections: a web link in one of those is shown among the sections.
  SectionList list{std::move(sections), {}, std::move(missing)};
  for (auto& [link, block] : webLinks) {
    // A list holding nothing but web links isn't in the set, so its links are not returned.
    // Neither are those of a list nested in a quote, whose top block is the quote.
    if (block->kind == NodeKind::List && listsOfSections.contains(block)) {
      list.webLinks.push_back(std::move(link));
    }
  }
  return list;
}

namespace {

// A section's page, and the passages of its text for the collection's
// search.
struct SearchedText {
  std::string page;
  std::vector<render::SearchPassage> passages;
};

Result<SearchedText> searchedSectionPage(const Config& config, const Collection& collection,
                                         const std::string& path,
                                         const render::CollectionContext& context) {
  auto rendered =
      render::renderSection(config, path, collection.frontMatter.CollectionTitle, 0, context);
  if (!rendered) return std::unexpected(rendered.error());
  // Taken out before sectionPage() consumes the rendered section on the next line.
  std::vector<render::SearchPassage> passages = std::move(rendered->passages);
  auto page = render::sectionPage(std::move(*rendered), context);
  if (!page) return std::unexpected(page.error());
  return SearchedText{std::move(*page), std::move(passages)};
}

}  // namespace

// The index's front matter sets page_break and paper for the whole
// collection; a section's own front matter may set them for its page.
Status bindWeb(const Config& base, const Collection& collection, const PagePlan& pages,
               const PageOutput& output) {
  const Config config = render::withFrontMatter(base, collection.frontMatter, collection.indexPath);
  const std::vector<Section>& sections = collection.sections;
  const std::string coverPage(path::baseName(pages.cover));
  std::vector<SectionTarget> targets = separatedTargets(sections, pages);
  addIndexTarget(targets, collection.indexPath, coverPage);
  const std::vector<size_t> first = firstListings(sections);
  auto pageOf = [&](size_t i) {
    return Section{sections[i].Name, std::string(path::baseName(pages.pages[i]))};
  };
  // Rendering only reads the shared state, while the corpus and the output are touched in emitPage
  // alone. Keep that split, since inOrder() is given a number of workers for the rendering.
  auto renderPage = [&](size_t i) -> Result<SearchedText> {
    // A repeat gives an empty success, so each index still has a result; emitPage passes over it.
    if (first[i] != i) return SearchedText{};
    const auto [previous, next] = neighbours(collection, pages, first, i);
    render::CollectionContext context{coverPage, sectionLinks(targets, sections[i].Path), previous,
                                      next, chapterList(collection, pages, first, i)};
    context.wantPassages = true;
    return searchedSectionPage(config, collection, sections[i].Path, context);
  };
  // A file listed twice has one page, and its text is searched once.
  std::vector<Section> searchedPages;
  // Maps a section to its place among the searched pages: files A, A, B give 0, 1, 1, and B is
  // indeed page 1. The entry of a repeat is never read.
  std::vector<size_t> searchedAs(sections.size());
  for (size_t i = 0; i < sections.size(); ++i) {
    searchedAs[i] = searchedPages.size();
    if (first[i] == i) searchedPages.push_back(pageOf(i));
  }
  auto corpus = SearchCorpusWriter::open(searchedPages);
  if (!corpus) return std::unexpected(corpus.error());
  auto emitPage = [&](size_t i, Result<SearchedText> page) -> Status {
    if (!page) return std::unexpected(sectionFailure(sections[i].Path, page.error()));
    if (first[i] != i) return {};
    // Passages go in under the page's place in the list the corpus was opened with. If that fails,
    // the page isn't emitted.
    if (Status added = corpus->add(searchedAs[i], page->passages); !added) return added;
    return output.emit(pages.pages[i], std::move(page->page));
  };
  Status bound = inOrder<Result<SearchedText>>(sections.size(), workerCount(config.Jobs),
                                               renderPage, emitPage);
  // A failure ends the binding before the cover is made; section pages already emitted are not
  // taken back.
  if (!bound) return bound;
  std::vector<Section> written;
  // Unlike searchedPages, this keeps repeats, one entry per listing, so that it lines up with the
  // collection's sections.
  for (size_t i = 0; i < sections.size(); ++i) written.push_back(pageOf(i));

  FrontMatter cover = withCoverSections(collection, written);
  auto fragment = coverFragment(config, collection, cover, targets);
  if (!fragment) return std::unexpected(fragment.error());

  page::pageContent content;
  content.frontMatter = cover;
  content.Body = std::move(*fragment);
  content.CollectionPage = coverPage;
  content.Title = collectionTitle(cover);
  // The first entry is always a first listing, so this mirrors the cover being that section's
  // previous page. A collection without sections leaves Next unset.
  if (!written.empty()) content.Next = written.front();
  content.SearchPage = coverPage;
  // Finished only after the section pages have added their passages, as the cover carries the
  // whole corpus. This is why the cover is emitted last.
  auto packedCorpus = corpus->finish();
  if (!packedCorpus) return std::unexpected(packedCorpus.error());
  content.SearchCorpus = std::move(*packedCorpus);
  auto document = page::renderDocument(config, content);
  if (!document) return std::unexpected(document.error());
  return output.emit(pages.cover, format::format(*document));
}

}  // namespace quirel::binder
