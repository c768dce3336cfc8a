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

Result<int> Bind(const std::string& indexPath, const std::string& mode) {
  render::OutputFile output = render::MakeOutputFile(indexPath);
  if (output.error) {
    log::error("failed to make output directory", {{"err", *output.error}});
    return std::unexpected(*output.error);
  }

  auto text = markdown::readDocument(indexPath);
  if (!text) return std::unexpected(text.error());

  std::string body;
  FrontMatter collection = markdown::readFrontMatter(*text, indexPath, body);
  if (collection.CollectionTitle.empty()) {
    log::warn("no collection title specified!");
    collection.CollectionTitle = "untitled collection";
  }

  auto sections = extractDocumentSections(indexPath);
  if (!sections) {
    log::error("failed to parse document sections", {{"err", sections.error()}});
    return std::unexpected(sections.error());
  }

  if (mode == "combined") {
    if (Status bound = bindPrint(output.path, *sections, collection); !bound)
      return std::unexpected(bound.error());
    return 1;
  }
  if (Status bound = bindWeb(output.path, *sections, collection); !bound)
    return std::unexpected(bound.error());
  return static_cast<int>(sections->size()) + 1;
}

Result<std::vector<Section>> extractDocumentSections(const std::string& indexPath) {
  auto text = markdown::readDocument(indexPath);
  if (!text) return std::unexpected(text.error());

  auto tree = markdown::parse(*text, markdown::Syntax::Common);
  const std::string folder = path::dirName(indexPath);
  std::vector<Section> sections;
  markdown::walk(*tree, [&](const Node& node) {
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

Status bindWeb(const std::string& outputPath, const std::vector<Section>& sections,
               const FrontMatter& collection) {
  std::vector<Section> written;
  for (const Section& section : sections) {
    render::OutputFile output = render::MakeOutputFile(std::string(path::baseName(section.Path)));
    if (output.error) {
      log::error("failed to make output directory", {{"err", *output.error}});
      return std::unexpected(*output.error);
    }
    auto page = render::Render(section.Path, collection.CollectionTitle, 0);
    if (!page) {
      log::error("failed to render", {{"err", page.error()}, {"dst", output.path}});
      return std::unexpected(page.error());
    }
    if (auto ok = writePage(output.path, *page); !ok) return ok;
    written.push_back(Section{section.Name, std::string(path::baseName(output.path))});
  }

  FrontMatter cover = withCoverSections(collection, written);
  auto fragment = page::renderFragment("cover", page::pageContent{cover, "", "", ""});
  if (!fragment) return std::unexpected(fragment.error());

  format::enableCondensing();
  std::string coverBody = format::format(*fragment);
  auto document = page::renderDocument(page::pageContent{cover, std::move(coverBody), "", ""});
  if (!document) return std::unexpected(document.error());
  return writePage(outputPath, format::format(*document));
}

Status bindPrint(const std::string& outputPath, const std::vector<Section>& sections,
                 const FrontMatter& collection) {
  std::vector<std::string> paths;
  std::vector<Section> links;
  for (const Section& section : sections) {
    paths.push_back(section.Path);
    std::string id;
    if (auto found = render::extractFirstH1ID(section.Path)) {
      id = std::move(*found);
    } else {
      log::warn("failed to extract h1 id", {{"path", section.Path}, {"err", found.error()}});
    }
    links.push_back(Section{section.Name, "#" + id});
  }

  FrontMatter cover = withCoverSections(collection, links);
  auto fragment = page::renderFragment("cover", page::pageContent{cover, "", "", ""});
  if (!fragment) return std::unexpected(fragment.error());

  std::string body = std::move(*fragment);
  if (!body.ends_with(kRule)) body += kRule;

  std::string toc = render::generateGlobalToC(paths);

  std::string footnotes;
  for (size_t i = 0; i < sections.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    auto rendered = render::renderSection(sections[i].Path, collection.CollectionTitle, number);
    if (!rendered) {
      log::error("failed to render section",
                 {{"err", rendered.error()}, {"path", sections[i].Path}});
      return std::unexpected(rendered.error());
    }
    body += rendered->Body;
    if (!rendered->Footnotes.empty()) {
      body += "<div class=\"endnotes\"><h2>Appendix</h2>";
      body += rendered->Footnotes;
      body += "</div>";
    }
    footnotes += rendered->Footnotes;
    if (!body.ends_with(kRule) && i + 1 < sections.size()) body += kRule;
  }

  format::enableCondensing();
  std::string formatted = format::format(body);
  auto document = page::renderDocument(
      page::pageContent{cover, std::move(formatted), std::move(toc), std::move(footnotes)});
  if (!document) return std::unexpected(document.error());
  return writePage(outputPath, format::format(*document));
}

}  // namespace quirel::binder
