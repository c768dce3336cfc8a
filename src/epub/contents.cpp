/*
 * Turns rendered headings into contents entries that link to a place in a chapter file, and gives
 * those files names that differ within a book.
 */
#include "epub/contents.h"

#include <algorithm>

#include "common/path.h"
#include "epub/book.h"
#include "render/output_file.h"

namespace quirel::epub {

void addContents(const std::vector<render::HeadingAnchor>& headings, const std::string& file,
                 std::vector<NavEntry>& contents) {
  for (const render::HeadingAnchor& heading : headings) {
    if (!heading.listed || heading.empty || heading.text.empty() || heading.id.empty()) continue;
    contents.push_back(
        {heading.level, heading.text, std::string(kTextFolder) + file + "#" + heading.id});
  }
}

std::string chapterFileName(const std::string& markdownPath, std::vector<std::string>& taken) {
  std::string page = render::pageFileName(markdownPath);
  if (page.ends_with(".html")) page.resize(page.size() - 5);
  if (page.empty()) page = "chapter";
  std::string name = page + ".xhtml";
  // With "a.xhtml" and "a-1.xhtml" taken, page "a" becomes "a-2.xhtml". The result joins `taken`,
  // so one list must serve the whole book.
  for (int n = 1; std::ranges::find(taken, name) != taken.end(); ++n) {
    name = page + "-" + std::to_string(n) + ".xhtml";
  }
  taken.push_back(name);
  return name;
}

}  // namespace quirel::epub
