// The small parts of an e-book: contents, images, links, dates.
#include <gtest/gtest.h>

#include "common/base64.h"
#include "epub/links.h"
#include "epub/media.h"
#include "epub/navigation.h"
#include "epub/package.h"

namespace quirel::epub {
namespace {

// The list part of the navigation document.
std::string listOf(const std::vector<int>& levels) {
  std::vector<NavEntry> entries;
  for (size_t i = 0; i < levels.size(); ++i) {
    // Title and fragment are both the index, so entry 2 becomes a link to "c.xhtml#2" with the
    // text 2 and can be found again below.
    entries.push_back({levels[i], std::to_string(i), "c.xhtml#" + std::to_string(i)});
  }
  const std::string document = navigationDocument("T", "en", entries);
  const size_t start = document.find("<ol>");
  const size_t end = document.rfind("</ol>");
  // The 5 is the length of the list's end tag, so the cut runs from the first list start through
  // the last list end, nested lists included.
  std::string list = document.substr(start, end + 5 - start);
  // Entry i as "i" alone, to keep the expectations short.
  for (size_t i = 0; i < levels.size(); ++i) {
    const std::string n = std::to_string(i);
    const std::string link = "<a href=\"c.xhtml#" + n + "\">" + n + "</a>";
    // The quote after the number keeps entry 1 from matching entry 10. If a link is missing, find
    // returns npos and replace throws std::out_of_range, which fails the test.
    list.replace(list.find(link), link.size(), n);
  }
  return list;
}

TEST(Navigation, NestsHeadingsByLevel) {
  struct Case {
    std::vector<int> levels;
    const char* list;
  };
  // A deeper list sits inside the li of its parent, so that li closes only after the list. In {1,
  // 2, 3, 2, 1} entry 3 leaves the list below entry 1 and stands beside entry 1, and entry 4
  // returns to the outer list.
  const Case cases[] = {
      {{1}, "<ol><li>0</li></ol>"},
      {{1, 2, 2, 1}, "<ol><li>0<ol><li>1</li><li>2</li></ol></li><li>3</li></ol>"},
      {{1, 2, 3, 2, 1},
       "<ol><li>0<ol><li>1<ol><li>2</li></ol></li><li>3</li></ol></li><li>4</li></ol>"},
      // A skipped level nests once, and a shallower heading than the first
      // closes everything open.
      {{1, 3, 2}, "<ol><li>0<ol><li>1</li><li>2</li></ol></li></ol>"},
      {{2, 3, 1}, "<ol><li>0<ol><li>1</li></ol></li><li>2</li></ol>"},
      {{3, 1, 1}, "<ol><li>0</li><li>1</li><li>2</li></ol>"},
  };
  for (const Case& c : cases) EXPECT_EQ(listOf(c.levels), c.list);
}

TEST(Navigation, EscapesHeadingText) {
  const std::string document = navigationDocument("A & B", "en", {{1, "<x> & y", "c.xhtml#a"}});
  EXPECT_NE(document.find("<title>A &amp; B</title>"), std::string::npos);
  // The leading bracket ends the link's start tag, so the match covers the heading's whole text.
  EXPECT_NE(document.find(">&lt;x&gt; &amp; y</a>"), std::string::npos);
}

std::string pngUri(std::string_view bytes) {
  return "data:image/png;base64," + base64Encode(bytes);
}

// The number counts distinct images across all types: the repeated "first" gets its old name and
// uses up no number, so the SVG after it is image-3. files() keeps the order in which images were
// first added.
TEST(MediaStore, StoresEachImageOnceByItsBytes) {
  MediaStore media;
  EXPECT_EQ(media.add(pngUri("first")), "images/image-1.png");
  EXPECT_EQ(media.add(pngUri("second")), "images/image-2.png");
  EXPECT_EQ(media.add(pngUri("first")), "images/image-1.png");
  // This data is percent-encoded instead of base64: %3C and %3E must come out as angle brackets in
  // the stored bytes.
  EXPECT_EQ(media.add("data:image/svg+xml,%3Csvg%3E%3C/svg%3E"), "images/image-3.svg");
  ASSERT_EQ(media.files().size(), 3u);
  EXPECT_EQ(media.files()[0].bytes, "first");
  EXPECT_EQ(media.files()[2].bytes, "<svg></svg>");
  EXPECT_EQ(media.files()[2].mediaType, "image/svg+xml");
}

// Three ways to fail: an image type that is not taken, a plain path instead of a data URI, and
// base64 that does not decode. Each gives nullopt and must leave nothing behind in files().
TEST(MediaStore, RefusesWhatReadersNeedNotShowOrCannotDecode) {
  MediaStore media;
  EXPECT_EQ(media.add("data:image/webp;base64," + base64Encode("w")), std::nullopt);
  EXPECT_EQ(media.add("images/a.png"), std::nullopt);
  EXPECT_EQ(media.add("data:image/png;base64,***"), std::nullopt);
  EXPECT_TRUE(media.files().empty());
}

TEST(Links, ResolveOnlyInsideTheBookOrOnTheWeb) {
  // The ids are plain text, so "#caf%C3%A9" has to be percent-decoded before the lookup.
  // "a.xhtml#" has an empty fragment and needs only the file to exist.
  const BookIds ids = {{"a.xhtml", {"intro", "café"}}, {"b.xhtml", {"end"}}};
  struct Case {
    const char* href;
    bool resolves;
  };
  const Case cases[] = {
      {"https://example.org/x", true},
      {"mailto:ada@example.org", true},
      {"#intro", true},
      {"#nowhere", false},
      {"b.xhtml", true},
      {"b.xhtml#end", true},
      {"b.xhtml#intro", false},
      {"#caf%C3%A9", true},
      {"notes.md", false},
      {"../other.html#x", false},
      {"a.xhtml#", true},
  };
  for (const Case& c : cases) EXPECT_EQ(linkResolves(c.href, "a.xhtml", ids), c.resolves) << c.href;
}

// A date may stop after the year, the month or the day; the accepted times have a T and a zone.
// Shape alone is not enough: "2024-13-01" fails on its month.
TEST(Package, ClaimsOnlyDatesInThePackagesForm) {
  for (const char* date :
       {"2024", "2024-05", "2024-05-01", "2024-05-01T10:30Z", "2024-05-01T10:30:15+02:00"}) {
    EXPECT_TRUE(isPackageDate(date)) << date;
  }
  for (const char* date : {"", "May 2024", "2024-13-01", "01.05.2024", "2024-05-01 10:30"}) {
    EXPECT_FALSE(isPackageDate(date)) << date;
  }
}

TEST(Package, ListsEveryItemAndReadsTheSpineInOrder) {
  BookMetadata metadata{"urn:uuid:x", "T & U", "Ada", "May", "", "de", "2024-01-01T00:00:00Z"};
  const std::string package = packageDocument(
      metadata, {{"nav", "nav.xhtml", "application/xhtml+xml", "nav", false},
                 {"chapter-1", "text/a.xhtml", "application/xhtml+xml", "svg", true},
                 {"chapter-2", "text/b.xhtml", "application/xhtml+xml", "", true}});
  EXPECT_NE(package.find("<dc:title>T &amp; U</dc:title>"), std::string::npos);
  EXPECT_NE(package.find("<dc:language>de</dc:language>"), std::string::npos);
  // The metadata holds "May", which lacks a year, and no date element may come out of it.
  EXPECT_EQ(package.find("<dc:date>"), std::string::npos);
  EXPECT_NE(package.find("href=\"text/a.xhtml\" media-type=\"application/xhtml+xml\" "
                         "properties=\"svg\""),
            std::string::npos);
  // Matching the spine from its start tag to its end tag proves the order, and also that nav, the
  // item whose last value is false, gets no itemref.
  EXPECT_NE(package.find("<spine>\n<itemref idref=\"chapter-1\"/>\n<itemref idref=\"chapter-2\"/>\n"
                         "</spine>"),
            std::string::npos);
}

}  // namespace
}  // namespace quirel::epub
