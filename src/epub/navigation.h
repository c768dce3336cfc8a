#pragma once

#include <string>
#include <vector>

namespace quirel::epub {

// A heading as the book's table of contents lists it.
struct NavEntry {
  int level = 1;
  std::string text;
  std::string href;  // "text/intro.xhtml#setup", from the book's folder
};

// The navigation document: the headings as nested lists, a deeper heading
// under the one before it; a heading more than one level deeper than that
// is nested one level, as no list may be skipped.
std::string navigationDocument(const std::string& title, const std::string& language,
                               const std::vector<NavEntry>& entries);

}  // namespace quirel::epub
