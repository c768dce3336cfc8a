/*
 * Works out where a link from one Markdown file to another leads once the files are bound. A table
 * of targets comes first, from separatedTargets when each section has its own page or from
 * combinedIds when all share one, and addIndexTarget adds the index to it. sectionLinks then turns
 * the table into a rewriter for one document's links. Files are matched by their identity on disk,
 * so different spellings of a path reach the same target. combinedIds also returns the heading ids
 * it claimed, which the combined page reuses when rendering so that links and headings agree.
 */
#include "binder/links.h"

#include <algorithm>

#include "binder/in_order.h"
#include "common/path.h"
#include "common/uri.h"
#include "markdown/frontmatter.h"
#include "markdown/parse.h"
#include "markdown/parse_cost.h"
#include "render/headings.h"
#include "render/link_check.h"
#include "render/toc.h"

namespace quirel::binder {

namespace {

const SectionTarget* targetOf(const std::vector<SectionTarget>& targets, const std::string& folder,
                              std::string_view file) {
  // The name as written goes first, then its decoded form: "a%20b.md" is tried as that very name,
  // then as "a b.md". A name that is missing on disk or is no target passes the search on to the
  // next.
  for (const std::string& name : {std::string(file), percentDecoded(file)}) {
    const std::string path = path::isAbsolute(name) ? name : path::join(folder, name);
    const std::optional<FileId> id = fileIdOf(path);
    if (!id) continue;
    auto found = std::ranges::find(targets, *id, &SectionTarget::file);
    if (found != targets.end()) return &*found;
  }
  return nullptr;
}

std::string destinationIn(const SectionTarget& target, std::string_view fragment) {
  if (!target.page.empty()) {
    return fragment.empty() ? target.page : target.page + "#" + std::string(fragment);
  }
  // An empty page means the target is on the same page as the link. The index has no first id
  // there, so a link to it becomes a bare "#", the top of the page.
  if (fragment.empty()) return "#" + target.firstId;
  auto mapped = target.ids.find(fragment);
  // A fragment without an entry kept its id or names no known heading, and passes through
  // unchanged.
  return "#" + (mapped == target.ids.end() ? std::string(fragment) : mapped->second);
}

// The headings of a section's body, with the ids it takes on a page of its
// own. Reads quietly: rendering the section reports its faults.
std::vector<render::HeadingAnchor> headingsOf(const std::string& path, bool notesShown) {
  auto text = markdown::readDocument(path);
  if (!text) return {};
  markdown::FrontMatterSplit split = markdown::splitFrontMatter(*text);
  auto tree = markdown::parse(split.body, markdown::Syntax::WithFootnotes);
  render::PageIds own;
  std::vector<render::HeadingAnchor> anchors = render::anchorHeadings(*tree, own, notesShown);
  // The tree dies when this function returns, so no pointer into it may leave with the anchors.
  for (render::HeadingAnchor& anchor : anchors) anchor.heading = nullptr;
  return anchors;
}

// Where links to a section lead, once its headings have their page ids.
SectionTarget combinedTarget(const FileId& file, const Section& section,
                             const std::vector<render::HeadingAnchor>& anchors) {
  // The id made from the file name stands in when the section has no listed level-1 heading with
  // an id.
  SectionTarget target{file, "", render::fileNameId(section.Path), {}};
  auto first = std::ranges::find_if(anchors, [](const render::HeadingAnchor& anchor) {
    return anchor.level == 1 && anchor.listed;
  });
  if (first != anchors.end() && !first->id.empty()) target.firstId = first->id;
  for (const render::HeadingAnchor& anchor : anchors) {
    // Only ids that changed are stored. If "setup" became "setup-2" on the shared page, a link to
    // this file's "#setup" is sent to "#setup-2".
    if (!anchor.fileId.empty() && anchor.fileId != anchor.id) {
      target.ids.emplace(anchor.fileId, anchor.id);
    }
  }
  return target;
}

}  // namespace

std::vector<SectionTarget> separatedTargets(const std::vector<Section>& sections,
                                            const PagePlan& pages) {
  std::vector<SectionTarget> targets;
  for (size_t i = 0; i < sections.size(); ++i) {
    if (auto file = fileIdOf(sections[i].Path)) {
      // Page i belongs to section i, so the two lists must run in parallel. A file listed twice
      // gets two targets, and lookups find the first.
      targets.push_back({*file, std::string(path::baseName(pages.pages[i])), "", {}});
    }
  }
  return targets;
}

std::vector<SectionTarget> combinedTargets(const std::vector<Section>& sections, bool notesShown) {
  return combinedIds(sections, notesShown, 1).targets;
}

CombinedIds combinedIds(const std::vector<Section>& sections, bool notesShown, unsigned jobs) {
  // A file listed again is on the page once.
  std::vector<std::optional<FileId>> files;
  for (const Section& section : sections) {
    std::optional<FileId> file = fileIdOf(section.Path);
    // Repeated and missing files both leave an empty slot, which keeps the indexes in step with
    // the sections while nothing is read or claimed for them.
    if (file && std::ranges::find(files, file) != files.end()) file.reset();
    files.push_back(file);
  }
  // Ids depend only on the order in which they are claimed, so claiming
  // them here in the page's order gives the ids the page will have.
  render::PageIds page;
  CombinedIds result;
  result.claimed.resize(sections.size());
  // May run on several threads at once, so it only reads shared data; the page's ids and the
  // result are changed in claim alone, which runs on the calling thread in order.
  auto read = [&](size_t i) {
    return files[i] ? headingsOf(sections[i].Path, notesShown)
                    : std::vector<render::HeadingAnchor>{};
  };
  auto claim = [&](size_t i, std::vector<render::HeadingAnchor> anchors) -> Status {
    if (!files[i]) return {};
    for (render::HeadingAnchor& anchor : anchors) {
      anchor.id = page.claim(render::headingSlug(anchor.text));
      result.claimed[i].push_back(anchor.id);
    }
    result.targets.push_back(combinedTarget(*files[i], sections[i], anchors));
    return {};
  };
  (void)inOrder<std::vector<render::HeadingAnchor>>(sections.size(), jobs, read, claim);
  return result;
}

void addIndexTarget(std::vector<SectionTarget>& targets, const std::string& indexPath,
                    const std::string& coverPage) {
  if (auto file = fileIdOf(indexPath)) targets.push_back({*file, coverPage, "", {}});
}

// Gives each section the index of the first listing of its file: files a, b, a yield 0, 1, 0.
std::vector<size_t> firstListings(const std::vector<Section>& sections) {
  std::vector<std::optional<FileId>> files;
  std::vector<size_t> first;
  for (const Section& section : sections) {
    files.push_back(fileIdOf(section.Path));
    auto same = std::ranges::find(files, files.back());
    // A missing file gets its own index, since the search would otherwise match it to an earlier
    // missing one.
    first.push_back(files.back() ? static_cast<size_t>(same - files.begin()) : files.size() - 1);
  }
  return first;
}

render::LinkRewriter sectionLinks(const std::vector<SectionTarget>& targets,
                                  const std::string& documentPath) {
  // The rewriter keeps a reference to the targets, which must outlive it, but its own copy of the
  // folder.
  return [&targets, folder = path::dirName(documentPath)](
             std::string_view destination) -> std::optional<std::string> {
    if (destination.empty() || destination.front() == '#' || hasScheme(destination)) {
      return std::nullopt;
    }
    const size_t cut = destination.find_first_of("?#");
    // A "?" counts as a query only when it comes before any "#"; after one it is part of the
    // fragment.
    if (cut != std::string_view::npos && destination[cut] == '?') return std::nullopt;
    const std::string_view file = destination.substr(0, cut);
    const std::string_view fragment =
        cut == std::string_view::npos ? std::string_view() : destination.substr(cut + 1);
    const SectionTarget* target = targetOf(targets, folder, file);
    if (!target) return std::nullopt;
    return destinationIn(*target, fragment);
  };
}

}  // namespace quirel::binder
