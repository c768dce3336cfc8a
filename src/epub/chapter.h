#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "epub/media.h"
#include "epub/xhtml_writer.h"

namespace quirel::epub {

// A chapter as the renderer made it: its body and its footnote list as HTML.
struct ChapterSource {
  std::string file;        // its file name in the book's text folder, "intro.xhtml"
  std::string sourcePath;  // the Markdown file, for messages
  std::string title;
  std::string body;
  std::string footnotes;
  std::string language;    // its own, when its front matter gives one
  bool titlePage = false;  // a collection's title page rather than a chapter
};

// The ids each chapter file holds, so that a link can be checked before it
// is written: a link that leads nowhere makes a book readers reject.
using BookIds = std::map<std::string, std::set<std::string>, std::less<>>;

// A chapter's HTML parsed, with the ids it holds.
struct ParsedChapter {
  const ChapterSource* source = nullptr;
  ParsedHtml body;
  ParsedHtml footnotes;
};

ParsedChapter parseChapter(const ChapterSource& source);
void addIds(const ParsedChapter& chapter, BookIds& ids);

// A chapter's XHTML content document.
struct ChapterXhtml {
  std::string text;
  bool hasSvg = false;  // a drawing written inside the text
  bool hasMathml = false;
};

// The chapter as XHTML: its images stored in `media`, its footnotes as the
// e-book's footnotes after its text, its links checked against `ids` (one
// that leads out of the book, other than a web address, is kept as its text
// with a warning).
ChapterXhtml writeChapter(const ParsedChapter& chapter, const BookIds& ids,
                          const std::string& language, MediaStore& media);

}  // namespace quirel::epub
