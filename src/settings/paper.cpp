/*
 * Converts the words for page breaks and paper to values and back to text. parsePaper reads its
 * input word by word and takes size and orientation in either order, each at most once; the first
 * word that fits neither ends the loop and fails the whole text.
 */
#include "settings/paper.h"

#include "log/quote.h"
#include "settings/values.h"

namespace quirel::settings {

Result<PageBreak> parsePageBreak(std::string_view text) {
  const std::string word = lowerKey(text);
  if (word.empty()) return PageBreak::Auto;
  if (word == "h1") return PageBreak::H1;
  if (word == "h2") return PageBreak::H2;
  if (word == "none") return PageBreak::None;
  return fail("cannot use " + log::quote(text) + " as a page break; use h1, h2 or none");
}

Result<Paper> parsePaper(std::string_view text) {
  Paper paper;
  bool sized = false;
  bool oriented = false;
  bool wrong = false;
  size_t at = 0;
  while (at < text.size() && !wrong) {
    at = text.find_first_not_of(" \t", at);
    // Only blanks were left.
    if (at == std::string_view::npos) break;
    size_t end = text.find_first_of(" \t", at);
    if (end == std::string_view::npos) end = text.size();
    const std::string word = lowerKey(text.substr(at, end - at));
    at = end;
    // The sized test sends a second size to the last branch, so "A4 A5" is an error.
    if (!sized && (word == "a4" || word == "a5")) {
      paper.size = word == "a4" ? "A4" : "A5";
      sized = true;
    } else if (!sized && word == "letter") {
      paper.size = "letter";
      sized = true;
    } else if (!oriented && (word == "landscape" || word == "portrait")) {
      paper.landscape = word == "landscape";
      oriented = true;
    } else {
      wrong = true;
    }
  }
  // Empty or blank text sets neither flag and fails; "landscape" alone passes and keeps the
  // default size of Paper.
  if (wrong || (!sized && !oriented)) {
    return fail("cannot use " + log::quote(text) +
                " as a paper; use A4, letter or A5, optionally followed by landscape");
  }
  return paper;
}

std::string cssPageSize(const Paper& paper) {
  return paper.landscape ? paper.size + " landscape" : paper.size;
}

std::string_view pageBreakName(PageBreak pageBreak) {
  switch (pageBreak) {
    case PageBreak::H1:
      return "h1";
    case PageBreak::H2:
      return "h2";
    case PageBreak::None:
      return "none";
    case PageBreak::Auto:
      break;
  }
  return "";
}

}  // namespace quirel::settings
