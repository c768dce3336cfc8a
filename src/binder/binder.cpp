#include "binder/binder.h"

#include <sys/stat.h>

#include <cerrno>

#include "common/file.h"
#include "common/path.h"
#include "format/format.h"
#include "log/log.h"
#include "markdown/parse.h"
#include "markdown/parse_cost.h"
#include "page/page.h"
#include "render/headings.h"
#include "render/output_file.h"
#include "render/render.h"
#include "render/toc.h"

namespace quirel::binder {

namespace {

using markdown::Node;
using markdown::NodeKind;
using markdown::WalkAction;

constexpr std::string_view kRule = "<hr/>";

// The collection's record as the cover sees it: the front matter's own
// entries first, then the computed ones.
FrontMatter withCoverSections(const FrontMatter& collection, const std::vector<Section>& computed) {
  FrontMatter cover = collection;
  std::vector<Section> sections = collection.Sections.value_or(std::vector<Section>{});
  sections.insert(sections.end(), computed.begin(), computed.end());
  cover.Sections = std::move(sections);
  return cover;
}

// Each page replaces the old one only when complete.
Status writePage(const std::string& path, const std::string& page) {
  auto written = replaceFile(path, page, 0666);
  if (!written) log::error("failed to write file", {{"err", written.error()}});
  return written;
}

}  // namespace

Result<Collection> readCollection(const std::string& indexPath) {
  auto text = markdown::readDocument(indexPath);
  if (!text) return std::unexpected(text.error());

  std::string body;
  Collection collection;
  collection.frontMatter = markdown::readFrontMatter(*text, indexPath, body);
  if (collection.frontMatter.CollectionTitle.empty()) {
    log::warn("no collection title specified!");
    collection.frontMatter.CollectionTitle = "untitled collection";
  }

  auto sections = extractDocumentSections(indexPath);
  if (!sections) {
    log::error("failed to parse document sections", {{"err", sections.error()}});
    return std::unexpected(sections.error());
  }
  collection.sections = std::move(*sections);
  return collection;
}

Result<int> Bind(const std::string& indexPath, const std::string& mode) {
  render::OutputFile output = render::MakeOutputFile(indexPath);
  if (output.error) {
    log::error("failed to make output directory", {{"err", *output.error}});
    return std::unexpected(*output.error);
  }
  auto collection = readCollection(indexPath);
  if (!collection) return std::unexpected(collection.error());

  PageOutput files;
  files.place = [](const std::string& input) -> Result<std::string> {
    render::OutputFile made = render::MakeOutputFile(input);
    if (made.error) {
      log::error("failed to make output directory", {{"err", *made.error}});
      return std::unexpected(*made.error);
    }
    return made.path;
  };
  files.emit = [](const std::string& path, std::string page) { return writePage(path, page); };
  if (mode == "combined") {
    if (Status bound = bindPrint(output.path, *collection, files); !bound)
      return std::unexpected(bound.error());
    return 1;
  }
  if (Status bound = bindWeb(output.path, *collection, files); !bound)
    return std::unexpected(bound.error());
  return static_cast<int>(collection->sections.size()) + 1;
}

Result<std::vector<boundPage>> bindPages(const std::string& indexPath, const Collection& collection,
                                         const std::string& mode) {
  std::vector<boundPage> pages;
  PageOutput memory;
  memory.place = [](const std::string& input) -> Result<std::string> {
    return render::OutputPath(input);
  };
  memory.emit = [&pages](const std::string& path, std::string page) -> Status {
    pages.push_back(boundPage{path, std::move(page)});
    return {};
  };
  const std::string coverPath = render::OutputPath(indexPath);
  Status bound = mode == "combined" ? bindPrint(coverPath, collection, memory)
                                    : bindWeb(coverPath, collection, memory);
  if (!bound) return std::unexpected(bound.error());
  return pages;
}

Result<boundPage> bindSectionPage(const Collection& collection, const Section& section) {
  auto page = render::Render(section.Path, collection.frontMatter.CollectionTitle, 0);
  if (!page) return std::unexpected(page.error());
  return boundPage{render::OutputPath(std::string(path::baseName(section.Path))), std::move(*page)};
}

Result<std::vector<Section>> extractDocumentSections(const std::string& indexPath) {
  auto text = markdown::readDocument(indexPath);
  if (!text) return std::unexpected(text.error());

  auto tree = markdown::parse(*text, markdown::Syntax::Common);
  const std::string folder = path::dirName(indexPath);
  std::vector<Section> sections;
  markdown::walk(*tree, [&](const Node& node) {
    // A list inside a comment is the writer's way to leave sections out.
    if (node.kind == NodeKind::Notes) return WalkAction::SkipChildren;
    // Only links standing directly in the text of a list item: item >
    // paragraph > link. Links inside emphasis or elsewhere are passed over.
    if (node.kind != NodeKind::Link || !node.parent || !node.parent->parent ||
        node.parent->parent->kind != NodeKind::Item) {
      return WalkAction::Continue;
    }
    std::string joined = path::join(folder, node.destination);
    struct stat st {};
    if (::stat(joined.c_str(), &st) != 0) {
      log::warn("file not found, skipping",
                {{"file", joined}, {"err", systemError("stat", joined, errno)}});
      return WalkAction::Continue;
    }
    std::string name;
    if (const Node* first = node.firstChild()) {
      name = first->literal;
    } else {
      log::warn("link node has no first child", {{"dst", joined}});
    }
    sections.push_back(Section{std::move(name), std::move(joined)});
    return WalkAction::Continue;
  });

  if (log::enabled(log::Level::Debug)) {
    log::debug("extracted document sections", {{"sections", formatSections(sections)}});
  }
  return sections;
}

Status bindWeb(const std::string& outputPath, const Collection& bound, const PageOutput& output) {
  const FrontMatter& collection = bound.frontMatter;
  std::vector<Section> written;
  for (const Section& section : bound.sections) {
    auto placed = output.place(std::string(path::baseName(section.Path)));
    if (!placed) return std::unexpected(placed.error());
    auto page = bindSectionPage(bound, section);
    if (!page) {
      log::error("failed to render", {{"err", page.error()}, {"dst", *placed}});
      return std::unexpected(page.error());
    }
    if (auto ok = output.emit(*placed, std::move(page->text)); !ok) return ok;
    written.push_back(Section{section.Name, std::string(path::baseName(*placed))});
  }

  FrontMatter cover = withCoverSections(collection, written);
  auto fragment = page::renderFragment("cover", page::pageContent{cover, "", "", ""});
  if (!fragment) return std::unexpected(fragment.error());

  format::enableCondensing();
  std::string coverBody = format::format(*fragment);
  auto document = page::renderDocument(page::pageContent{cover, std::move(coverBody), "", ""});
  if (!document) return std::unexpected(document.error());
  return output.emit(outputPath, format::format(*document));
}

Status bindPrint(const std::string& outputPath, const Collection& bound, const PageOutput& output) {
  const FrontMatter& collection = bound.frontMatter;
  const std::vector<Section>& sections = bound.sections;
  // The sections share one page, and so one set of heading ids: the cover
  // and the table of contents link to the ids the sections were given.
  render::PageIds pageIds;
  std::vector<render::renderedSection> rendered;
  std::vector<render::HeadingAnchor> headings;
  std::vector<Section> links;
  for (size_t i = 0; i < sections.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    auto section =
        render::renderSection(sections[i].Path, collection.CollectionTitle, number, pageIds);
    if (!section) {
      log::error("failed to render section",
                 {{"err", section.error()}, {"path", sections[i].Path}});
      return std::unexpected(section.error());
    }
    links.push_back(
        Section{sections[i].Name, "#" + render::firstH1Id(section->Headings, sections[i].Path)});
    headings.insert(headings.end(), section->Headings.begin(), section->Headings.end());
    rendered.push_back(std::move(*section));
  }

  FrontMatter cover = withCoverSections(collection, links);
  auto fragment = page::renderFragment("cover", page::pageContent{cover, "", "", ""});
  if (!fragment) return std::unexpected(fragment.error());

  std::string body = std::move(*fragment);
  if (!body.ends_with(kRule)) body += kRule;

  std::string toc = render::generateToC(headings);

  std::string footnotes;
  for (size_t i = 0; i < rendered.size(); ++i) {
    body += rendered[i].Body;
    rendered[i].Body = std::string();
    if (!rendered[i].Footnotes.empty()) {
      body += "<div class=\"endnotes\"><h2>Appendix</h2>";
      body += rendered[i].Footnotes;
      body += "</div>";
    }
    footnotes += rendered[i].Footnotes;
    if (!body.ends_with(kRule) && i + 1 < rendered.size()) body += kRule;
  }

  format::enableCondensing();
  std::string formatted = format::format(body);
  auto document = page::renderDocument(
      page::pageContent{cover, std::move(formatted), std::move(toc), std::move(footnotes)});
  if (!document) return std::unexpected(document.error());
  return output.emit(outputPath, format::format(*document));
}

}  // namespace quirel::binder
