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
using markdown::NodeKind;
using markdown::WalkAction;

constexpr std::string_view kOpen = "<div class=\"toc\">";
constexpr std::string_view kClose = "</div>";

// Only a heading's first child names it: its anchor is the id the body gives
// the heading's first element, so clicking the entry reaches the heading.
std::string entry(const Node& heading, const Node& first) {
  std::string level = std::to_string(heading.level);
  std::string anchor = makeSlug(first.literal);
  return "<h" + level + " id=\"toc-" + anchor + "\" onclick=\"goToHeading('" + anchor + "')\">" +
         escapeText(trimSpace(first.literal)) + "</h" + level + ">";
}

void appendEntries(const Node& root, bool logEntries, std::string& out) {
  markdown::walk(root, [&](const Node& node) {
    if (node.kind != NodeKind::Heading) return WalkAction::Continue;
    const Node* first = node.firstChild();
    if (first == nullptr) {
      log::warn("heading node has no first child", {{"level", node.level}});
      return WalkAction::Continue;
    }
    if (logEntries) log::debug("heading", {{"text", first->literal}, {"level", node.level}});
    out += entry(node, *first);
    return WalkAction::Continue;
  });
}

}  // namespace

std::string generateToC(const Node& root) {
  std::string out(kOpen);
  appendEntries(root, true, out);
  out += kClose;
  return out;
}

std::string generateGlobalToC(const std::vector<std::string>& paths) {
  std::string out(kOpen);
  for (const std::string& path : paths) {
    auto text = markdown::readDocument(path);
    if (!text) {
      log::warn("failed to read file for ToC", {{"path", path}, {"err", text.error()}});
      continue;
    }
    // A front matter that does not decode leaves no body, so the file adds
    // no entries; its problem is reported where the section is rendered.
    markdown::FrontMatterSplit split = markdown::splitFrontMatter(*text);
    auto tree = markdown::parse(split.body, markdown::Syntax::WithFootnotes);
    appendEntries(*tree, false, out);
  }
  out += kClose;
  return out;
}

Result<std::string> extractFirstH1ID(const std::string& path) {
  auto text = markdown::readDocument(path);
  if (!text) return std::unexpected(text.error());

  // The front matter is dropped as it is for rendering, so that a comment
  // line in it cannot pass for the first heading.
  markdown::FrontMatterSplit split = markdown::splitFrontMatter(*text);
  std::string_view body = split.error ? std::string_view(*text) : std::string_view(split.body);
  auto tree = markdown::parse(body, markdown::Syntax::Common);

  std::string id;
  markdown::walk(*tree, [&](const Node& node) {
    if (node.kind != NodeKind::Heading || node.level != 1) return WalkAction::Continue;
    if (const Node* first = node.firstChild()) id = makeSlug(first->literal);
    return WalkAction::Stop;
  });
  if (!id.empty()) return id;

  std::string_view name = path::baseName(path);
  if (name.ends_with(".md")) name.remove_suffix(3);
  id = makeSlug(name);
  log::warn("no h1 found, falling back to filename slug", {{"path", path}, {"id", id}});
  return id;
}

}  // namespace quirel::render
