#include "render/link_check.h"

#include <sys/stat.h>

#include <algorithm>

#include "common/path.h"
#include "common/percent.h"
#include "log/log.h"

namespace quirel::render {

namespace {

bool isSchemeChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '.';
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// An anchor is there when a heading claimed it, on this page or as it
// would on a page of its own, or when the body's markup carries it.
bool anchorExists(std::string_view fragment, const std::vector<HeadingAnchor>& headings,
                  std::string_view body) {
  if (fragment.empty() || fragment == "top") return true;
  const std::string wanted = percentDecoded(fragment);
  for (const HeadingAnchor& heading : headings) {
    if (heading.id == wanted || heading.fileId == wanted) return true;
  }
  return body.find("id=\"" + wanted + "\"") != std::string_view::npos;
}

}  // namespace

bool hasScheme(std::string_view destination) {
  const size_t colon = destination.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string_view scheme = destination.substr(0, colon);
  return std::ranges::all_of(scheme, isSchemeChar) && scheme.find('/') == std::string_view::npos;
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
  for (const WrittenLink& link : links) {
    const std::string_view destination = link.destination;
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
    const std::string target = path::isAbsolute(name) ? name : path::join(folder, name);
    if (!exists(target) && !exists(path::join(folder, std::string(file)))) {
      log::warn("link to a file that does not exist",
                {{"file", documentPath}, {"line", link.line}, {"target", link.destination}});
    }
  }
}

}  // namespace quirel::render
