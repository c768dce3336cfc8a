/*
 * Checks a link against the ids of the book's chapter files, first as written and then
 * percent-decoded.
 */
#include "epub/links.h"

#include <string>

#include "binder/links.h"
#include "common/uri.h"

namespace quirel::epub {

bool linkResolves(std::string_view href, std::string_view ownFile, const BookIds& ids) {
  if (hasScheme(href)) return true;
  const size_t hash = href.find('#');
  std::string_view file = href.substr(0, hash);
  // A bare "#setup" points into the chapter that holds the link.
  if (file.empty()) file = ownFile;
  auto chapter = ids.find(file);
  if (chapter == ids.end()) chapter = ids.find(percentDecoded(file));
  if (chapter == ids.end()) return false;
  if (hash == std::string_view::npos || hash + 1 == href.size()) return true;
  const std::string_view fragment = href.substr(hash + 1);
  return chapter->second.contains(std::string(fragment)) ||
         chapter->second.contains(percentDecoded(fragment));
}

}  // namespace quirel::epub
