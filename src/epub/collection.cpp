/*
 * Builds the e-book of a collection: collectionEpub applies the index's front matter to the
 * settings, lets combinedBook or separatedBook fill a Book, and hands that to packBook. Both
 * builders settle file names and link targets first, then render the sections in order through
 * renderOne and add their headings to the contents. They differ in how far ids are shared: one set
 * per section in separatedBook, one set for the whole chapter in combinedBook. The first section
 * that fails to render ends the build with its error.
 */
#include "binder/cover.h"
#include "binder/links.h"
#include "epub/book.h"
#include "epub/contents.h"
#include "epub/epub.h"
#include "epub/xhtml_writer.h"
#include "log/log.h"
#include "render/page_settings.h"
#include "render/render.h"

namespace quirel::epub {

namespace {

// A collection is called by its index's title, else by its collection title;
// its language is the index's.
BookMetadata metadataOf(const Config& config, const binder::Collection& collection) {
  const FrontMatter& index = collection.frontMatter;
  BookMetadata metadata;
  metadata.title = index.Title.empty() ? index.CollectionTitle : index.Title;
  metadata.author = index.Author;
  metadata.date = index.Date;
  metadata.description = index.Description;
  // collectionEpub has already applied the index's front matter to this config, so the language is
  // read here and not from the index.
  metadata.language = config.Lang;
  return metadata;
}

// The title page: the collection's title, author and date, and the index's
// own text around its section list.
std::string titlePage(const Config& config, const binder::Collection& collection,
                      const BookMetadata& metadata, const render::LinkRewriter& links) {
  // Title, author and date are plain text and are escaped; the introduction added below is already
  // HTML and goes in as it is.
  std::string out = "<div class=\"title-page\"><h1>" + escapeXml(metadata.title) + "</h1>";
  if (!metadata.author.empty()) out += "<p class=\"author\">" + escapeXml(metadata.author) + "</p>";
  if (!metadata.date.empty()) out += "<p class=\"date\">" + escapeXml(metadata.date) + "</p>";
  const std::string introduction = binder::renderIntroduction(
      config, {collection.indexPath, collection.indexBody, collection.indexFirstLine},
      collection.frontMatter, collection.sections, links, {});
  if (!introduction.empty()) out += "<div class=\"introduction\">" + introduction + "</div>";
  return out + "</div>";
}

// The caller owns `ids` and so decides whether sections share one set. An error is passed through
// sectionFailure together with the section's path.
Result<render::renderedSection> renderOne(const Config& config,
                                          const binder::Collection& collection, size_t i,
                                          int number, render::PageIds& ids,
                                          const std::vector<binder::SectionTarget>& targets,
                                          const std::string& titleFile) {
  const Section& section = collection.sections[i];
  const render::CollectionContext context{
      titleFile, binder::sectionLinks(targets, section.Path), {}, {}, {}};
  auto rendered = render::renderSection(
      config, section.Path, collection.frontMatter.CollectionTitle, number, ids, context);
  if (!rendered) return std::unexpected(binder::sectionFailure(section.Path, rendered.error()));
  return rendered;
}

Result<Book> separatedBook(const Config& config, const binder::Collection& collection) {
  Book book;
  book.metadata = metadataOf(config, collection);
  // The title page's name is reserved first, so a section whose page would also be "title" gets
  // "title-1.xhtml".
  std::vector<std::string> taken{"title.xhtml"};
  binder::PagePlan plan{"title.xhtml", {}};
  // All names are settled before a section is rendered, since an early section may link to a later
  // one. pages[i] belongs to sections[i], which the rendering loop relies on.
  for (const Section& section : collection.sections) {
    plan.pages.push_back(chapterFileName(section.Path, taken));
  }
  const std::vector<binder::SectionTarget> targets =
      binder::separatedTargets(collection.sections, plan);
  book.chapters.push_back({plan.cover, collection.indexPath, book.metadata.title,
                           titlePage(config, collection, book.metadata,
                                     binder::sectionLinks(targets, collection.indexPath)),
                           "", "", true});
  for (size_t i = 0; i < collection.sections.size(); ++i) {
    // A new set for each section: ids must be unique only within one file, and here each section
    // has its own.
    render::PageIds ids;
    auto rendered = renderOne(config, collection, i, 0, ids, targets, plan.cover);
    if (!rendered) return std::unexpected(rendered.error());
    const std::string& file = plan.pages[i];
    std::string title = render::pageTitle(rendered->frontMatter, rendered->Headings);
    if (title.empty()) title = collection.sections[i].Name;
    addContents(rendered->Headings, file, book.contents);
    book.chapters.push_back({file, collection.sections[i].Path, std::move(title),
                             std::move(rendered->Body), std::move(rendered->Footnotes),
                             // A chapter names its language only where it has one of its own.
                             rendered->config.Lang == config.Lang ? "" : rendered->config.Lang});
  }
  return book;
}

// One chapter, as the combined page: the sections share its ids, and links
// between them lead to places in it.
Result<Book> combinedBook(const Config& config, const binder::Collection& collection) {
  Book book;
  book.metadata = metadataOf(config, collection);
  // Nothing is taken yet, so the only chapter gets the index's page name without a number.
  std::vector<std::string> taken;
  const std::string file = chapterFileName(collection.indexPath, taken);
  const std::vector<binder::SectionTarget> targets =
      binder::combinedTargets(collection.sections, false);
  // The title page opens this chapter's body instead of being a chapter of its own, so the
  // titlePage flag keeps its default of false.
  ChapterSource chapter{file,
                        collection.indexPath,
                        book.metadata.title,
                        titlePage(config, collection, book.metadata,
                                  binder::sectionLinks(targets, collection.indexPath)),
                        "",
                        ""};
  // Declared outside the loop because the sections end up in one file, where no two elements may
  // have the same id.
  render::PageIds ids;
  for (size_t i = 0; i < collection.sections.size(); ++i) {
    auto rendered = renderOne(config, collection, i, static_cast<int>(i) + 1, ids, targets, file);
    if (!rendered) return std::unexpected(rendered.error());
    addContents(rendered->Headings, file, book.contents);
    // Footnotes are gathered apart from the body, in section order, so that they can all follow
    // the chapter's text.
    chapter.body += "<hr/>" + rendered->Body;
    chapter.footnotes += rendered->Footnotes;
  }
  book.chapters.push_back(std::move(chapter));
  return book;
}

}  // namespace

Result<std::string> collectionEpub(const Config& base, const binder::Collection& collection,
                                   const std::string& mode) {
  Config config = render::withFrontMatter(base, collection.frontMatter, collection.indexPath);
  // Set after the front matter is applied, so that the index's own settings cannot bring the notes
  // back.
  config.LeaveOutNotes = true;
  // Any mode other than "combined" gives the separated book.
  Result<Book> book =
      mode == "combined" ? combinedBook(config, collection) : separatedBook(config, collection);
  if (!book) return std::unexpected(book.error());
  return packBook(std::move(*book));
}

}  // namespace quirel::epub
