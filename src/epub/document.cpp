/*
 * Makes a one-chapter book of a single Markdown file: it renders the file, fills the metadata from
 * the front matter and headings, and passes the book to packBook.
 */
#include "common/path.h"
#include "epub/book.h"
#include "epub/contents.h"
#include "epub/epub.h"
#include "render/page_settings.h"
#include "render/render.h"

namespace quirel::epub {

namespace {

// A book must have a title: the file's name stands in for a document
// without one.
std::string fileStem(const std::string& path) {
  const std::string_view base = path::baseName(path);
  // Cuts at the first dot, so "notes/talk.v2.md" gives "talk"; a name without a dot is kept whole.
  return std::string(base.substr(0, base.find('.')));
}

}  // namespace

Result<std::string> documentEpub(const Config& config, const std::string& path) {
  Config bookConfig = config;
  bookConfig.LeaveOutNotes = true;
  auto rendered = render::renderSection(bookConfig, path, "", 0);
  if (!rendered) return std::unexpected(rendered.error());

  Book book;
  const FrontMatter& front = rendered->frontMatter;
  book.metadata.title = render::pageTitle(front, rendered->Headings);
  if (book.metadata.title.empty()) book.metadata.title = fileStem(path);
  book.metadata.author = front.Author;
  book.metadata.date = front.Date;
  book.metadata.description = front.Description;
  book.metadata.language = rendered->config.Lang;

  std::vector<std::string> taken;
  // Only the body and footnotes are moved out of `rendered`; its headings are still needed for the
  // contents just below.
  ChapterSource chapter{
      chapterFileName(path, taken),   path, book.metadata.title, std::move(rendered->Body),
      std::move(rendered->Footnotes), ""};
  addContents(rendered->Headings, chapter.file, book.contents);
  book.chapters.push_back(std::move(chapter));
  return packBook(std::move(book));
}

}  // namespace quirel::epub
