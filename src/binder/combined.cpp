#include <optional>
#include <string>
#include <vector>

#include "binder/binder.h"
#include "binder/combined_page.h"
#include "binder/cover.h"
#include "binder/in_order.h"
#include "binder/links.h"
#include "common/html_text.h"
#include "common/path.h"
#include "format/format.h"
#include "page/page.h"
#include "render/page_settings.h"
#include "render/render.h"
#include "render/toc.h"

namespace quirel::binder {

namespace {

// A section as the combined page holds it: its body, its endnotes and the
// rule that parts it from the next, formatted where the page puts them.
struct CombinedSection {
  std::string piece;
  std::string footnotes;  // also gathered for the page's own footnote list
  std::vector<render::HeadingAnchor> headings;
  std::uint8_t uses = 0;
};

CombinedSection combinedSection(const Config& config, render::renderedSection section, bool last,
                                std::optional<size_t> level) {
  std::string piece = std::move(section.Body);
  if (!section.Footnotes.empty()) {
    piece += "<div class=\"endnotes\"><h2>";
    appendEscapedText(piece, label(config, "appendix"));
    piece += "</h2>";
    piece += section.Footnotes;
    piece += "</div>";
  }
  if (!piece.empty() && !piece.ends_with(kRule) && !last) piece += kRule;
  return {formatPiece(piece, level), std::move(section.Footnotes), std::move(section.Headings),
          section.uses};
}

// The level at which the page's template puts the body, found on a page
// around nothing but the mark.
std::optional<size_t> probeBodyLevel(const Config& config, const std::string& coverPage) {
  page::pageContent content;
  content.Body = std::string(kBodyMark);
  content.CollectionPage = coverPage;
  content.combined = true;
  content.SearchPage = coverPage;
  auto document = page::renderDocument(config, content);
  return document ? bodyLevel(format::format(*document)) : std::nullopt;
}

// The page around the body, formatted; the pieces go in where its template
// puts the body. A template that puts the body where the probe did not find
// it gets the pieces in its text and is formatted whole.
Result<std::string> combinedPage(const Config& config, page::pageContent content,
                                 std::vector<std::string>& pieces, std::optional<size_t> level) {
  content.Body = std::string(kBodyMark);
  auto document = page::renderDocument(config, content);
  if (!document) return std::unexpected(document.error());
  std::string page = format::format(*document);
  if (level && bodyLevel(page) == level) {
    std::string().swap(*document);
    content = {};
    return withBody(page, pieces, *level);
  }
  std::string body;
  for (std::string& piece : pieces) body += std::exchange(piece, {});
  content.Body = format::format(body);
  document = page::renderDocument(config, content);
  if (!document) return std::unexpected(document.error());
  return format::format(*document);
}

}  // namespace

// The sections' own page_break and paper give way to the index's: they
// share one page.
Status bindPrint(const Config& base, const Collection& collection, const PagePlan& pages,
                 const PageOutput& output) {
  const Config config = render::withFrontMatter(base, collection.frontMatter, collection.indexPath);
  const std::vector<Section>& sections = collection.sections;
  const std::string coverPage(path::baseName(pages.cover));
  const unsigned jobs = workerCount(config.Jobs);
  CombinedIds ids = combinedIds(sections, !config.LeaveOutNotes, jobs);
  std::vector<SectionTarget>& targets = ids.targets;
  addIndexTarget(targets, collection.indexPath, "");
  const std::vector<size_t> first = firstListings(sections);
  size_t last = 0;
  for (size_t i = 0; i < sections.size(); ++i) last = first[i] == i ? i : last;
  const std::optional<size_t> level = probeBodyLevel(config, coverPage);
  // The sections share one page, and so one set of heading ids: the cover
  // and the table of contents link to the ids the sections were given.
  std::vector<std::string> pieces(1);  // the cover's goes first, made last
  std::vector<render::HeadingAnchor> headings;
  std::vector<Section> links;
  std::string footnotes;
  page::pageContent content;
  auto renderOne = [&](size_t i) -> Result<CombinedSection> {
    if (first[i] != i) return CombinedSection{};
    render::PageIds pageIds = render::PageIds::given(std::move(ids.claimed[i]));
    const render::CollectionContext context{
        coverPage, sectionLinks(targets, sections[i].Path), {}, {}, {}};
    auto section =
        render::renderSection(config, sections[i].Path, collection.frontMatter.CollectionTitle,
                              static_cast<int>(i) + 1, pageIds, context);
    if (!section) return std::unexpected(section.error());
    return combinedSection(config, std::move(*section), i == last, level);
  };
  auto takeOne = [&](size_t i, Result<CombinedSection> section) -> Status {
    if (first[i] != i) {
      links.push_back(Section{sections[i].Name, links[first[i]].Path});
      return {};
    }
    if (!section) return std::unexpected(sectionFailure(sections[i].Path, section.error()));
    links.push_back(
        Section{sections[i].Name, "#" + render::firstH1Id(section->headings, sections[i].Path)});
    headings.insert(headings.end(), section->headings.begin(), section->headings.end());
    pieces.push_back(std::move(section->piece));
    footnotes += section->footnotes;
    content.uses |= section->uses;
    return {};
  };
  Status bound = inOrder<Result<CombinedSection>>(sections.size(), jobs, renderOne, takeOne);
  if (!bound) return bound;

  FrontMatter cover = withCoverSections(collection, links);
  auto fragment = coverFragment(config, collection, cover, targets, headings);
  if (!fragment) return std::unexpected(fragment.error());
  if (!fragment->ends_with(kRule)) *fragment += kRule;
  pieces.front() = formatPiece(*fragment, level);

  content.frontMatter = cover;
  content.ToC = render::generateToC(headings, label(config, "contents"));
  content.Footnotes = std::move(footnotes);
  content.CollectionPage = coverPage;
  content.Title = collectionTitle(cover);
  content.combined = true;
  content.SearchPage = coverPage;
  content.SearchCorpus = "";
  auto page = combinedPage(config, std::move(content), pieces, level);
  if (!page) return std::unexpected(page.error());
  return output.emit(pages.cover, std::move(*page));
}

}  // namespace quirel::binder
