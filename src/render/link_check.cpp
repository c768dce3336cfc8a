/*
 * Finds local links that lead nowhere and logs a warning for each. localLinks gathers destinations
 * from the parsed tree, with line numbers shifted by the offset that firstLineOf works out.
 * checkLinks then splits each destination into file and fragment, tests that the file exists, and
 * looks the fragment up among heading ids and in the text. Linked files read for their anchors
 * stay in a map that lives for one checkLinks call.
 */
#include "render/link_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>

#include "common/ascii.h"
#include "common/file.h"
#include "common/path.h"
#include "common/uri.h"
#include "log/log.h"
#include "markdown/frontmatter.h"
#include "markdown/parse.h"
#include "markdown/parse_cost.h"

namespace quirel::render {

namespace {

// Follows symbolic links, so one whose target is gone counts as missing; a folder counts as
// existing.
bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// An anchor is there when a heading claimed it, on this page or as it
// would on a page of its own, or when the body's markup carries it.
bool anchorExists(std::string_view fragment, const std::vector<HeadingAnchor>& headings,
                  std::string_view body) {
  // Browsers take both as the top of the page, so neither needs an id.
  if (fragment.empty() || fragment == "top") return true;
  // Ids are compared in decoded form: "caf%C3%A9" matches the id "café".
  const std::string wanted = percentDecoded(fragment);
  for (const HeadingAnchor& heading : headings) {
    if (heading.id == wanted || heading.fileId == wanted) return true;
  }
  return body.find("id=\"" + wanted + "\"") != std::string_view::npos;
}

bool endsWithAny(std::string_view name, std::initializer_list<std::string_view> endings) {
  return std::ranges::any_of(endings, [&](std::string_view ending) {
    // The size test must come first: for a name shorter than the ending the subtraction would wrap
    // around and substr would throw.
    return name.size() >= ending.size() &&
           equalsIgnoringCase(name.substr(name.size() - ending.size()), ending);
  });
}

// What another local file offers a "#fragment": a Markdown file's headings,
// with the ids its own page gives them, and its text, whose raw HTML may
// carry ids too; an HTML file's text. Nothing is known of other kinds.
struct LinkedFile {
  // Stays false for other kinds of file and for failed reads, and fileHasAnchor then accepts any
  // fragment.
  bool known = false;
  std::vector<HeadingAnchor> headings;
  std::string text;
};

LinkedFile readLinkedFile(const std::string& path) {
  LinkedFile file;
  if (endsWithAny(path, {".md", ".markdown", ".mdown"})) {
    auto text = markdown::readDocument(path);
    if (!text) return file;
    const markdown::FrontMatterSplit split = markdown::splitFrontMatter(*text);
    auto tree = markdown::parse(split.body, markdown::Syntax::WithFootnotes);
    PageIds page;
    file.headings = anchorHeadings(*tree, page);
    // The headings outlive the tree, which is gone when this branch ends, so their pointers into
    // it are cleared.
    for (HeadingAnchor& heading : file.headings) heading.heading = nullptr;
    file.text = std::move(*text);
    file.known = true;
  } else if (endsWithAny(path, {".html", ".htm"})) {
    auto text = readFile(path);
    if (!text) return file;
    file.text = std::move(*text);
    file.known = true;
  }
  return file;
}

// Files linked to more than once are read once per document.
using LinkedFiles = std::map<std::string, LinkedFile, std::less<>>;

bool fileHasAnchor(LinkedFiles& files, const std::string& path, std::string_view fragment) {
  auto found = files.find(path);
  // A file that could not be read is stored too, so it is not tried again for the next link.
  if (found == files.end()) found = files.emplace(path, readLinkedFile(path)).first;
  const LinkedFile& file = found->second;
  return !file.known || anchorExists(fragment, file.headings, file.text);
}

}  // namespace

int firstLineOf(std::string_view text, std::string_view body) {
  // The subtraction below holds only when the body is the tail of the text; otherwise lines count
  // from 1.
  if (!text.ends_with(body)) return 1;
  return 1 + static_cast<int>(std::ranges::count(text.substr(0, text.size() - body.size()), '\n'));
}

std::vector<WrittenLink> localLinks(const markdown::Node& root, int firstLine) {
  std::vector<WrittenLink> links;
  markdown::walk(root, [&](const markdown::Node& node) {
    if (node.kind != markdown::NodeKind::Link || node.footnoteNumber != 0) {
      return markdown::WalkAction::Continue;
    }
    const std::string_view destination = node.destination;
    // "//host/path" leaves the machine as a web address does.
    if (!destination.empty() && !hasScheme(destination) && !destination.starts_with("//")) {
      links.push_back({std::string(destination), node.line > 0 ? node.line + firstLine - 1 : 0});
    }
    return markdown::WalkAction::Continue;
  });
  return links;
}

void checkLinks(const std::vector<WrittenLink>& links, const std::string& documentPath,
                const std::vector<HeadingAnchor>& headings, std::string_view body) {
  const std::string folder = path::dirName(documentPath);
  LinkedFiles files;
  for (const WrittenLink& link : links) {
    const std::string_view destination = link.destination;
    // The file part ends at the first of either mark, so "a.md?x#y" is cut at the "?" and only the
    // file is checked.
    const size_t cut = destination.find_first_of("?#");
    const std::string_view file = destination.substr(0, cut);
    if (file.empty()) {
      if (cut != std::string_view::npos && destination[cut] == '#' &&
          !anchorExists(destination.substr(cut + 1), headings, body)) {
        log::warn("link to an anchor that is not on the page",
                  {{"file", documentPath}, {"line", link.line}, {"target", link.destination}});
      }
      continue;
    }
    const std::string name = percentDecoded(file);
    std::string target = path::isAbsolute(name) ? name : path::join(folder, name);
    // The decoded name is tried first, then the name as written, since a file's real name may hold
    // a sequence such as "%20".
    if (!exists(target)) target = path::join(folder, std::string(file));
    if (!exists(target)) {
      log::warn("link to a file that does not exist",
                {{"file", documentPath}, {"line", link.line}, {"target", link.destination}});
    } else if (cut != std::string_view::npos && destination[cut] == '#' &&
               !fileHasAnchor(files, target, destination.substr(cut + 1))) {
      log::warn("link to an anchor that is not in its file",
                {{"file", documentPath}, {"line", link.line}, {"target", link.destination}});
    }
  }
}

}  // namespace quirel::render
