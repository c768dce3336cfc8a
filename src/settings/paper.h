#pragma once

#include <string>
#include <string_view>

#include "common/error.h"

// How a page goes onto paper: its size and where new pages start. The
// settings file and a document's front matter give them in the same words.
namespace quirel::settings {

// Which headings start a printed page. Auto leaves it to the kind of page:
// level-2 on a page of one document, level-1 on a combined collection.
enum class PageBreak { Auto, H1, H2, None };

struct Paper {
  std::string size = "A4";  // as CSS names it: "A4", "A5" or "letter"
  bool landscape = false;
  bool operator==(const Paper&) const = default;
};

// "h1", "h2" or "none" in any letter case; empty is Auto.
Result<PageBreak> parsePageBreak(std::string_view text);

// "A4", "A5" or "letter" in any letter case, "landscape" or "portrait", or
// both separated by blanks ("A5 landscape"); the size left out is A4.
Result<Paper> parsePaper(std::string_view text);

// The value of the CSS size property: "A4", "letter landscape".
std::string cssPageSize(const Paper& paper);

// "h1", "h2" or "none"; Auto has no name and gives "".
std::string_view pageBreakName(PageBreak pageBreak);

}  // namespace quirel::settings
