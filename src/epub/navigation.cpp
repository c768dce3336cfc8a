/*
 * Writes the table of contents as nested lists, turning the flat run of heading levels into
 * properly closed list items.
 */
#include "epub/navigation.h"

#include "epub/xhtml_writer.h"

namespace quirel::epub {

namespace {

std::string entryLink(const NavEntry& entry) {
  return "<a href=\"" + escapeXml(entry.href) + "\">" + escapeXml(entry.text) + "</a>";
}

std::string nestedList(const std::vector<NavEntry>& entries) {
  std::string out = "<ol>";
  // The levels of the entries whose items are open, outermost first.
  std::vector<int> open;
  for (const NavEntry& entry : entries) {
    if (!open.empty() && entry.level > open.back()) {
      out += "<ol>";
    } else {
      // After levels 2 and 4, a 3 closes only the 4 and takes its place under the 2. A further 2
      // closes the inner list as well and becomes the first 2's sibling.
      while (open.size() > 1 && entry.level <= open[open.size() - 2]) {
        out += "</li></ol>";
        open.pop_back();
      }
      if (!open.empty()) {
        out += "</li>";
        open.pop_back();
      }
    }
    out += "<li>" + entryLink(entry);
    open.push_back(entry.level);
  }
  // The outermost item closes without its list, which the return below ends.
  for (size_t i = 0; i < open.size(); ++i) out += i + 1 < open.size() ? "</li></ol>" : "</li>";
  return out + "</ol>";
}

}  // namespace

std::string navigationDocument(const std::string& title, const std::string& language,
                               const std::vector<NavEntry>& entries) {
  std::string out = documentStart(title, language, "styles/reader.css");
  out += "<body>\n<nav epub:type=\"toc\" id=\"toc\">\n<h1>" + escapeXml(title) + "</h1>\n";
  out += nestedList(entries);
  out += "\n</nav>\n</body>\n</html>\n";
  return out;
}

}  // namespace quirel::epub
