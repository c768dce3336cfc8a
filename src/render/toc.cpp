#include "render/toc.h"

#include "common/path.h"
#include "log/log.h"
#include "markdown/frontmatter.h"
#include "markdown/parse.h"
#include "markdown/parse_cost.h"
#include "render/slug.h"
#include "render/text.h"

namespace quirel::render {

namespace {

using markdown::Node;

// A landmark of links: the entries are not headings of their own, or a
// screen reader would announce every heading twice.
std::string openNav(std::string_view name) {
  return "<nav class=\"toc\" aria-label=\"" + escapeAttribute(name) + "\">";
}

constexpr std::string_view kClose = "</nav>";

// An entry shows what its heading says and leads to the heading's id.
void appendEntry(std::string& out, const HeadingAnchor& heading) {
  out += "<a class=\"toc-h" + std::to_string(heading.level) + "\" id=\"toc-" + heading.id +
         "\" href=\"#" + heading.id + "\">";
  appendEscapedText(out, trimSpace(heading.text));
  out += "</a>";
}

void appendEntries(std::string& out, std::span<const HeadingAnchor> headings, bool logEntries) {
  for (const HeadingAnchor& heading : headings) {
    if (!heading.listed) continue;
    if (heading.empty) {
      log::warn("heading node has no first child", {{"level", heading.level}});
      continue;
    }
    if (logEntries) log::debug("heading", {{"text", heading.text}, {"level", heading.level}});
    appendEntry(out, heading);
  }
}

}  // namespace

std::string generateToC(std::span<const HeadingAnchor> headings, std::string_view name) {
  std::string out = openNav(name);
  appendEntries(out, headings, true);
  out += kClose;
  return out;
}

std::string generateBookToC(std::span<const Section> chapters,
                            std::span<const HeadingAnchor> headings, std::string_view name) {
  std::string out = openNav(name);
  for (const Section& chapter : chapters) {
    if (chapter.Path.empty()) {
      appendEntries(out, headings, false);
      continue;
    }
    out += "<a class=\"toc-h1 toc-chapter\" href=\"" + escapeAttribute(chapter.Path) + "\">";
    appendEscapedText(out, chapter.Name);
    out += "</a>";
  }
  out += kClose;
  return out;
}

std::string generateToC(const Node& root) {
  PageIds page;
  return generateToC(anchorHeadings(root, page));
}

std::string generateGlobalToC(const std::vector<std::string>& paths) {
  std::string out = openNav("Contents");
  PageIds page;
  for (const std::string& path : paths) {
    auto text = markdown::readDocument(path);
    if (!text) {
      log::warn("failed to read file for ToC", {{"path", path}, {"err", text.error()}});
      continue;
    }
    // A front matter that does not decode is reported where the section is
    // rendered; its body is rendered all the same.
    markdown::FrontMatterSplit split = markdown::splitFrontMatter(*text);
    auto tree = markdown::parse(split.body, markdown::Syntax::WithFootnotes);
    appendEntries(out, anchorHeadings(*tree, page), false);
  }
  out += kClose;
  return out;
}

Result<std::string> extractFirstH1ID(const std::string& path) {
  auto text = markdown::readDocument(path);
  if (!text) return std::unexpected(text.error());

  // The front matter is dropped as it is for rendering, so that a comment
  // line in it cannot pass for the first heading; the body is parsed as it
  // is rendered, so that the id is the one the page has.
  markdown::FrontMatterSplit split = markdown::splitFrontMatter(*text);
  auto tree = markdown::parse(split.body, markdown::Syntax::WithFootnotes);
  PageIds page;
  return firstH1Id(anchorHeadings(*tree, page), path);
}

std::string fileNameId(const std::string& path) {
  std::string_view name = path::baseName(path);
  if (name.ends_with(".md")) name.remove_suffix(3);
  return makeSlug(name);
}

std::string firstH1Id(std::span<const HeadingAnchor> headings, const std::string& path) {
  for (const HeadingAnchor& heading : headings) {
    if (heading.level != 1 || !heading.listed) continue;
    // A title with nothing to make a slug of names the file no better than
    // its file name does.
    if (!makeSlug(heading.text).empty()) return heading.id;
    break;
  }
  std::string id = fileNameId(path);
  log::warn("no h1 found, falling back to filename slug", {{"path", path}, {"id", id}});
  return id;
}

}  // namespace quirel::render
