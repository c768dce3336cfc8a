#pragma once

#include <string>
#include <vector>

#include "common/error.h"
#include "epub/chapter.h"
#include "epub/navigation.h"
#include "epub/package.h"

namespace quirel::epub {

// An e-book before it is packed: its chapters in reading order and the
// headings its contents list.
struct Book {
  BookMetadata metadata;  // identifier and modification time are filled in when packed
  std::vector<ChapterSource> chapters;
  std::vector<NavEntry> contents;
};

// The book's folder inside the archive.
inline constexpr std::string_view kBookFolder = "EPUB/";
// The chapters' folder inside the book's folder.
inline constexpr std::string_view kTextFolder = "text/";

// The EPUB 3 archive of the book: its chapters as XHTML with their images,
// the navigation document, the stylesheet and fonts, and the package that
// lists them.
Result<std::string> packBook(Book book);

}  // namespace quirel::epub
