/*
 * Checks with tables of inputs how an image reference is split into scheme and path, how it
 * becomes a local path or a web location, and how a file extension leads to a MIME type. Locating
 * builds on parsing: the scheme decides between local, remote and refused, and parser errors come
 * through as they are. Failure messages carry the input, so a failing row can be found in its
 * table.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "images/locate.h"
#include "images/mime.h"
#include "images/url.h"

namespace quirel::images {
namespace {

using ::testing::HasSubstr;

TEST(UrlReference, SchemeAndDecodedPath) {
  struct Case {
    std::string reference, scheme, path;
  };
  const Case cases[] = {
      {"images/fig1.png", "", "images/fig1.png"},
      {"https://host/gallery/photo.jpg?size=large", "https", "/gallery/photo.jpg"},
      {"HTTPS://host/A.PNG", "https", "/A.PNG"},
      {"https://host/my%20pic.png#top", "https", "/my pic.png"},
      {"https://host", "https", ""},
      {"https://user@host:8080/a%2Fb.png", "https", "/a/b.png"},
      {"C:\\pictures\\a.png", "c", "\\pictures\\a.png"},
      {"C:/pictures/a.png", "c", "/pictures/a.png"},
      {"//host/a.png", "", "/a.png"},
      {"x+y-z.1:rest", "x+y-z.1", "rest"},
      {"1abc/def:g.png", "", "1abc/def:g.png"},  // not a scheme, and the ":" is past the first "/"
      {"a.png?when=12:00", "", "a.png"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    auto parsed = parseUrlReference(c.reference);
    // The streamed text is evaluated only when the assertion fails, so error() is not called on a
    // successful result.
    ASSERT_TRUE(parsed) << c.reference << ": " << parsed.error().message;
    EXPECT_EQ(parsed->scheme, c.scheme) << c.reference;
    EXPECT_EQ(parsed->path, c.path) << c.reference;
  }
}

TEST(UrlReference, Rejections) {
  struct Case {
    std::string reference, reason;
  };
  // The NUL row passes its length, 7, because a plain literal would end at the NUL. A bad escape
  // is quoted with at most the two characters after the percent sign: "50%.png" reports "%.p", but
  // "50%" just "%". A colon in the first path segment without a valid scheme before it is refused,
  // whereas "1abc/def:g.png" above passes.
  const Case cases[] = {
      {"a\tb.png", "control character"},          {std::string("a\0b.png", 7), "control character"},
      {"a\x7f.png", "control character"},         {"50%.png", "bad percent escape \"%.p\""},
      {"50%", "bad percent escape \"%\""},        {"a%4", "bad percent escape \"%4\""},
      {"a%zz.png", "bad percent escape \"%zz\""}, {":a.png", "missing scheme"},
      {"1a:b.png", "first path segment"},         {"a b:c/d.png", "first path segment"},
  };
  for (const Case& c : cases) {
    auto parsed = parseUrlReference(c.reference);
    ASSERT_FALSE(parsed) << c.reference;
    EXPECT_THAT(parsed.error().message, HasSubstr(c.reason)) << c.reference;
    EXPECT_THAT(parsed.error().message, HasSubstr("invalid image reference")) << c.reference;
  }
}

TEST(ResolveImageReference, LocalPathsAndSchemes) {
  struct Case {
    std::string reference, document;
    bool ok;
    std::string location;  // or the error text
    // Rows for local paths and errors leave this out.
    bool remote = false;
  };
  // A relative path is joined to the document's directory and normalised: "../shared/logo.png" in
  // "notes/talk.md" gives "shared/logo.png". An absolute path ignores the document, and an empty
  // reference gives the directory itself. Web locations stay exactly as written, including an
  // upper-case scheme and the query. Windows paths fail because their drive letter counts as a
  // scheme.
  const Case cases[] = {
      {"images/fig1.png", "notes/talk.md", true, "notes/images/fig1.png"},
      {"../shared/logo.png", "notes/talk.md", true, "shared/logo.png"},
      {"fig1.png", "talk.md", true, "fig1.png"},
      {"./a//b/../c.png", "/home/u/notes/talk.md", true, "/home/u/notes/a/c.png"},
      {"/srv/pictures/a.png", "notes/talk.md", true, "/srv/pictures/a.png"},
      {"my%20pic.png", "notes/talk.md", true, "notes/my%20pic.png"},  // never decoded
      {"//host/a.png", "notes/talk.md", true, "//host/a.png"},
      {"", "notes/talk.md", true, "notes"},
      {"http-diagram.png", "talk.md", true, "http-diagram.png"},
      {"https://host/gallery/photo.jpg?size=large", "x.md", true,
       "https://host/gallery/photo.jpg?size=large", true},
      {"HTTPS://host/A.PNG", "x.md", true, "HTTPS://host/A.PNG", true},
      {"xhttp://host/a.png", "x.md", true, "xhttp://host/a.png", true},
      {"ftp://host/a.png", "x.md", false, "unknown scheme ftp"},
      {"data:image/png;base64,AAAA", "x.md", false, "unknown scheme data"},
      {"C:\\pictures\\a.png", "x.md", false, "unknown scheme c"},
      {"C:/pictures/a.png", "x.md", false, "unknown scheme c"},
  };
  for (const Case& c : cases) {
    auto source = resolveImageReference(c.reference, c.document);
    // Must come first, since it settles whether the value or the error may be read below.
    ASSERT_EQ(source.has_value(), c.ok) << c.reference;
    if (c.ok) {
      EXPECT_EQ(source->location, c.location) << c.reference;
      EXPECT_EQ(source->remote, c.remote) << c.reference;
    } else {
      // Compares the whole message, so an added prefix would fail the row.
      EXPECT_EQ(source.error().message, c.location) << c.reference;
    }
  }
}

TEST(LocateImage, ParseErrorsPassThroughUnchanged) {
  auto located = locateImage("50%.png", "notes/talk.md");
  ASSERT_FALSE(located);
  // Compares with the parser's own message instead of a literal, so its wording can change without
  // breaking this test, but wrapping it cannot.
  EXPECT_EQ(located.error().message, parseUrlReference("50%.png").error().message);
}

TEST(Mime, ExtensionRuleIsLowerCasedLastElementOnly) {
  // The extension runs from the last dot of the last path element and keeps the dot; both "/" and
  // "\\" separate elements, so "dir.d/file" has none. A query is not cut off, which is why the URL
  // gives ".svg?v=2".
  const std::pair<std::string, std::string> cases[] = {
      {"figures/Plan.SVG", ".svg"}, {"https://host/logo.svg?v=2", ".svg?v=2"},
      {"dir.d/file", ""},           {"dir\\sub.d\\file", ""},
      {"archive.tar.GZ", ".gz"},    {"", ""},
      {".hidden", ".hidden"},       {"trailing.", "."},
  };
  for (const auto& [path, want] : cases) EXPECT_EQ(lowerExtension(path), want) << path;
}

TEST(Mime, EveryRowOfTheTable) {
  // Extensions that share a type stand in one string, separated by spaces.
  const std::pair<std::string, std::string> groups[] = {
      {".apng", "image/apng"},
      {".avif", "image/avif"},
      {".bmp", "image/bmp"},
      {".gif", "image/gif"},
      {".ico", "image/vnd.microsoft.icon"},
      {".jfif .jpeg .jpg .pjp .pjpeg", "image/jpeg"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".tif .tiff", "image/tiff"},
      {".webp", "image/webp"},
      {".xbm", "image/x-xbitmap"},
      {".ai .eps .ps", "application/postscript"},
      {".apk", "application/vnd.android.package-archive"},
      {".bin .com .exe", "application/octet-stream"},
      {".css", "text/css; charset=utf-8"},
      {".csv", "text/csv; charset=utf-8"},
      {".doc", "application/msword"},
      {".docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {".ehtml .htm .html .shtml", "text/html; charset=utf-8"},
      {".eml", "message/rfc822"},
      {".flac", "audio/flac"},
      {".gz", "application/gzip"},
      {".ics", "text/calendar; charset=utf-8"},
      {".js .mjs", "text/javascript; charset=utf-8"},
      {".json", "application/json"},
      {".m4a", "audio/mp4"},
      {".mp3", "audio/mpeg"},
      {".mp4", "video/mp4"},
      {".oga .ogg .opus", "audio/ogg"},
      {".ogv", "video/ogg"},
      {".pdf", "application/pdf"},
      {".ppt", "application/vnd.ms-powerpoint"},
      {".pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
      {".rdf", "application/rdf+xml"},
      {".rtf", "application/rtf"},
      {".text .txt", "text/plain; charset=utf-8"},
      {".vtt", "text/vtt; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".wav", "audio/wav"},
      {".webm", "audio/webm"},
      {".xbl .xml .xsl", "text/xml; charset=utf-8"},
      {".xht .xhtml", "application/xhtml+xml"},
      {".xls", "application/vnd.ms-excel"},
      {".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {".zip", "application/zip"},
  };
  size_t rows = 0;
  for (const auto& [extensions, mime] : groups) {
    std::istringstream words(extensions);
    // rows counts single extensions, not groups, as it goes up after each word.
    for (std::string extension; words >> extension; ++rows) {
      EXPECT_EQ(mimeTypeForExtension(extension), mime) << extension;
      std::string upper = extension;
      // The cast to unsigned char is needed because toupper is undefined for negative values.
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      EXPECT_EQ(mimeTypeForExtension(upper), mime) << upper;
    }
  }
  // Guards the table above: dropping an extension from it would otherwise just test less without
  // failing.
  EXPECT_EQ(rows, 64u);
  // The leading dot is required, so "png" is unknown. ".svg?v=2" is what lowerExtension returns
  // for a URL with a query, and it finds no row either. The fallback equals the type of .bin, so
  // the result alone does not tell unknown from known.
  for (const char* unknown : {"", ".heic", "png", ".svg?v=2", "."}) {
    EXPECT_EQ(mimeTypeForExtension(unknown), "application/octet-stream") << unknown;
  }
}

}  // namespace
}  // namespace quirel::images
