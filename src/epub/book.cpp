/*
 * Assembles a whole EPUB in memory: it fills in the metadata, converts the chapters, gathers the
 * media and hands the entries to the ZIP writer. Two lists grow side by side, the archive's
 * entries and the manifest's items, and most files enter both through one call. The order matters:
 * chapters find the images as they are written, and the package document can be made only when the
 * manifest is complete.
 */
#include "epub/book.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "epub/archive.h"
#include "epub/resources.h"

namespace quirel::epub {

namespace {

constexpr std::string_view kMimetype = "application/epub+zip";

// The starting hash is a parameter so that the same text can be hashed twice to different results.
std::uint64_t fnv1a(std::string_view text, std::uint64_t hash) {
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// A book keeps its identifier from run to run while its title, author,
// language and chapter files stay the same; a UUID of the form for
// identifiers derived by one's own rule.
std::string identifierOf(const Book& book) {
  // The line breaks keep neighbouring fields apart: title "ab" with author "c" must not give the
  // same key as "a" with "bc".
  std::string key =
      book.metadata.title + '\n' + book.metadata.author + '\n' + book.metadata.language;
  for (const ChapterSource& chapter : book.chapters) key += '\n' + chapter.file;
  const std::uint64_t high = fnv1a(key, 0xcbf29ce484222325ULL);
  // A second pass from another start gives 64 more bits that still depend on the key alone.
  const std::uint64_t low = fnv1a(key, high ^ 0x9e3779b97f4a7c15ULL);
  char uuid[64];
  // The literal 8 is the UUID's version digit, and 0x3fff with 0x8000 sets the two variant bits to
  // 10. Each mask keeps its value within the digits of its group, so the text has a fixed length
  // of 45 characters and fits the buffer.
  std::snprintf(uuid, sizeof uuid, "urn:uuid:%08llx-%04llx-8%03llx-%04llx-%012llx",
                static_cast<unsigned long long>(high >> 32),
                static_cast<unsigned long long>((high >> 16) & 0xffff),
                static_cast<unsigned long long>(high & 0xfff),
                static_cast<unsigned long long>(((low >> 48) & 0x3fff) | 0x8000),
                static_cast<unsigned long long>(low & 0xffffffffffffULL));
  return uuid;
}

// Now, or SOURCE_DATE_EPOCH when the build asks for reproducible output.
std::string modifiedTime() {
  std::time_t now = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    char* end = nullptr;
    const long long seconds = std::strtoll(epoch, &end, 10);
    // Taken only when the whole value is a number; an empty one or "12x" leaves the current time
    // in place.
    if (end != epoch && *end == '\0') now = static_cast<std::time_t>(seconds);
  }
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string chapterProperties(const ChapterXhtml& chapter) {
  std::string properties;
  if (chapter.hasSvg) properties = "svg";
  if (chapter.hasMathml) properties += properties.empty() ? "mathml" : " mathml";
  return properties;
}

// Without headings the contents list the chapters by their titles: a
// navigation document needs at least one entry.
std::vector<NavEntry> contentsOf(const Book& book) {
  if (!book.contents.empty()) return book.contents;
  std::vector<NavEntry> entries;
  for (const ChapterSource& chapter : book.chapters) {
    // Relative to the book's folder, where the navigation document itself lies.
    entries.push_back({1, chapter.title, std::string(kTextFolder) + chapter.file});
  }
  return entries;
}

struct Packed {
  std::vector<ArchiveEntry> entries;
  std::vector<ManifestItem> items;

  // The archive path gets the book's folder in front while the manifest keeps the bare path,
  // because the package document lies in that folder: "nav.xhtml" is stored as "EPUB/nav.xhtml".
  // The item's href is filled in here, so callers leave it empty.
  void add(std::string path, std::string bytes, ManifestItem item, bool compressed = true) {
    entries.push_back({std::string(kBookFolder) + path, std::move(bytes), compressed});
    item.href = std::move(path);
    items.push_back(std::move(item));
  }
};

// Works in two passes, since a link may lead to a later chapter: the ids of all chapters must be
// known before the first is written. The parsed chapters point into `book`, which has to stay
// unchanged meanwhile.
void addChapters(const Book& book, Packed& packed, MediaStore& media) {
  std::vector<ParsedChapter> parsed;
  BookIds ids;
  for (const ChapterSource& chapter : book.chapters) {
    parsed.push_back(parseChapter(chapter));
    addIds(parsed.back(), ids);
  }
  for (size_t i = 0; i < parsed.size(); ++i) {
    ChapterXhtml written = writeChapter(parsed[i], ids, book.metadata.language, media);
    ManifestItem item{"chapter-" + std::to_string(i + 1), "", "application/xhtml+xml",
                      chapterProperties(written), true};
    packed.add(std::string(kTextFolder) + book.chapters[i].file, std::move(written.text),
               std::move(item));
  }
}

// Images, fonts and their kind are compressed already.
bool worthCompressing(const MediaFile& file) {
  return file.mediaType == "text/css" || file.mediaType == "image/svg+xml";
}

void addFiles(const std::vector<MediaFile>& files, std::string_view idPrefix, Packed& packed) {
  for (size_t i = 0; i < files.size(); ++i) {
    ManifestItem item{std::string(idPrefix) + std::to_string(i + 1), "", files[i].mediaType, "",
                      false};
    packed.add(files[i].path, files[i].bytes, std::move(item), worthCompressing(files[i]));
  }
}

}  // namespace

Result<std::string> packBook(Book book) {
  book.metadata.identifier = identifierOf(book);
  book.metadata.modified = modifiedTime();
  Result<std::vector<MediaFile>> resources = readerResources();
  if (!resources) return std::unexpected(resources.error());

  Packed packed;
  // This entry and the container file bypass `add`, as they lie outside the book's folder and do
  // not belong in the manifest.
  packed.entries.push_back({"mimetype", std::string(kMimetype), false});
  const std::string packagePath = std::string(kBookFolder) + "package.opf";
  packed.entries.push_back({"META-INF/container.xml", containerXml(packagePath), true});
  packed.add("nav.xhtml",
             navigationDocument(book.metadata.title, book.metadata.language, contentsOf(book)),
             {"nav", "", "application/xhtml+xml", "nav", false});
  // Filled while the chapters are written, so its files can be added only afterwards.
  MediaStore media;
  addChapters(book, packed, media);
  addFiles(*resources, "resource-", packed);
  std::vector<MediaFile> images(media.files().begin(), media.files().end());
  addFiles(images, "image-", packed);

  // Comes last, when `items` lists everything, and is not itself an item of the manifest.
  packed.entries.push_back({packagePath, packageDocument(book.metadata, packed.items), true});
  return zipArchive(packed.entries);
}

}  // namespace quirel::epub
