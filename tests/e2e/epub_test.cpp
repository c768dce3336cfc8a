// E-books through the program as users run it, opened with the archive
// library and read as the files a reader would follow.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "cli_fixture.h"
#include "epub_archive.h"

namespace quirel::e2e {
namespace {

using namespace std::string_literals;

// A 1x1 PNG, and another one of a different colour.
const std::string kDot =

    "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0\x90wS\xde\0\0\0\x0cIDATx\x9c"s +
    "c\xf8\xcf\xc0\0\0\x03\x01\x01\0\xc9\xfe\x92\xef\0\0\0\0IEND\xae B`\x82"s;
// The s suffix keeps the zero bytes, where a plain C string would end at the first one. The text
// is split after \x9c because the next character, c, is a hex digit and would be read as part of
// the escape.
const std::string kOtherDot =

    "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0\x90wS\xde\0\0\0\x0cIDATx\x9c"s +
    "c`\xf8\xcf\0\0\x02\x02\x01\0|\x14\xe6\xd5\0\0\0\0IEND\xae B`\x82"s;

// The collection is written on request and not in SetUp, so a test can work on a document of its
// own instead.
class Epub : public Cli {
 protected:
  // A collection of three sections: the first and second show the same
  // image, the first has a footnote and speaker notes, and links run
  // between them.
  void writeCollection() {
    // The word secret makes the description easy to search for: it belongs in the package file and
    // must not reach the text of a chapter.
    write(
        "book/_index.md",
        "---\ntitle: Field Notes\nauthor: Ada Brook\ndate: 2024-05-01\nlang: de\n"
        "description: secret description\n---\n\nAn introduction; start at [the end](three.md).\n\n"
        "- [One](one.md)\n- [Two](two.md)\n- [Three](three.md)\n");
    // Headings of levels 1, 2 and 3 give the contents three levels to nest. The links cover
    // another chapter's heading and one further down the same page.
    write("book/one.md",
          "# One\n\n## Part A\n\n![dot](img/dot.png)\n\nSee [later](two.md#later) and "
          "[below](#part-b).[^n]\n\n<!-- secret speaker note -->\n\n### Part B\n\n"
          "[^n]: The note's text.\n");
    write("book/two.md",
          "# Two\n\n![dot again](img/dot.png)\n\n## Later\n\n![other](img/other.png)\n\n"
          "Back to [one](one.md#part-a).\n");
    // The leading ./ must not hide that this is the same file as the one.md of the index; the link
    // has to become one.xhtml.
    write("book/three.md", "# Three\n\nThe end, after [one](./one.md).\n");
    write("book/img/dot.png", kDot);
    write("book/img/other.png", kOtherDot);
  }

  // Binds the collection and reads the book into memory, so an earlier result stays usable after a
  // second call has overwritten index.epub. Extra flags go after the index file. The status is
  // checked with EXPECT because ASSERT cannot be used in a function that returns a value.
  EpubArchive bound(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{"bind", "--epub", "book/_index.md"};
    args.insert(args.end(), extra.begin(), extra.end());
    const Finished run = quirel(args);
    EXPECT_EQ(run.status, 0) << run.err;
    return readEpub((dir / "index.epub").string());
  }
};

// The spine's chapter files, in reading order.
std::vector<std::string> spine(const EpubArchive& book) {
  const std::string& package = book.files.at("EPUB/package.opf");
  std::map<std::string, std::string> hrefs;
  // Expects id directly before href. The blank after item keeps itemref elements out.
  static const std::regex item(R"re(<item id="([^"]+)" href="([^"]+)")re");
  for (std::sregex_iterator i(package.begin(), package.end(), item), end; i != end; ++i) {
    hrefs[(*i)[1]] = (*i)[2];
  }
  std::vector<std::string> order;
  static const std::regex itemref(R"re(<itemref idref="([^"]+)")re");
  for (std::sregex_iterator i(package.begin(), package.end(), itemref), end; i != end; ++i) {
    // An id the manifest lacks gives an empty path, which then fails the caller's comparison
    // instead of being dropped.
    order.push_back(hrefs[(*i)[1]]);
  }
  return order;
}

// Returns the first capture group of every match, in text order and with repeats kept, so the
// pattern needs one group around the part that is wanted.
std::vector<std::string> matches(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  // Has to be a named variable: the iterator keeps a pointer to the expression, so a temporary
  // would be gone while the loop still uses it.
  const std::regex re(pattern);
  for (std::sregex_iterator i(text.begin(), text.end(), re), end; i != end; ++i) {
    found.push_back((*i)[1]);
  }
  return found;
}

TEST_F(Epub, BindWritesATitlePageAndOneChapterPerSectionInOrder) {
  writeCollection();
  const EpubArchive book = bound();
  // Stops the test here if the archive could not be read, as front() on an empty list is
  // undefined.
  ASSERT_FALSE(book.names.empty());
  // The EPUB container format wants this entry first and uncompressed, so that the file type can
  // be told from bytes at a fixed place.
  EXPECT_EQ(book.names.front(), "mimetype");
  EXPECT_EQ(book.methods.at("mimetype"), ZIP_CM_STORE);
  // The order is that of the list in the index, not of the names: sorted by name, three would come
  // before two.
  EXPECT_EQ(spine(book), (std::vector<std::string>{"text/title.xhtml", "text/one.xhtml",
                                                   "text/two.xhtml", "text/three.xhtml"}));
  const std::string& package = book.files.at("EPUB/package.opf");
  EXPECT_NE(package.find("<dc:title>Field Notes</dc:title>"), std::string::npos);
  EXPECT_NE(package.find("<dc:creator>Ada Brook</dc:creator>"), std::string::npos);
  EXPECT_NE(package.find("<dc:date>2024-05-01</dc:date>"), std::string::npos);
  EXPECT_NE(package.find("<dc:language>de</dc:language>"), std::string::npos);
  EXPECT_NE(book.files.at("EPUB/text/one.xhtml").find("xml:lang=\"de\""), std::string::npos);
  EXPECT_NE(book.files.at("EPUB/text/title.xhtml").find("An introduction"), std::string::npos);
}

TEST_F(Epub, TheContentsNestTheHeadingsOfEveryChapter) {
  writeCollection();
  const EpubArchive book = bound();
  const std::string& nav = book.files.at("EPUB/nav.xhtml");
  EXPECT_NE(nav.find("<nav epub:type=\"toc\""), std::string::npos);
  // Part B is a level 3 heading below Part A, so two inner lists close after it before the entry
  // of One ends. The list opens with One and closes after Three, which leaves no entry for the
  // title page. Links start at the folder of nav.xhtml, hence the text/ in front.
  EXPECT_NE(nav.find("<ol><li><a href=\"text/one.xhtml#one\">One</a><ol><li><a "
                     "href=\"text/one.xhtml#part-a\">Part A</a><ol><li><a "
                     "href=\"text/one.xhtml#part-b\">Part B</a></li></ol></li></ol></li>"
                     "<li><a href=\"text/two.xhtml#two\">Two</a><ol><li><a "
                     "href=\"text/two.xhtml#later\">Later</a></li></ol></li>"
                     "<li><a href=\"text/three.xhtml#three\">Three</a></li></ol>"),
            std::string::npos)
      << nav;
}

TEST_F(Epub, AnImageShownTwiceIsStoredOnce) {
  writeCollection();
  const EpubArchive book = bound();
  std::vector<std::string> images;
  for (const std::string& name : book.names) {
    if (name.starts_with("EPUB/images/")) images.push_back(name);
  }
  // Must hold before the two names are used by index below.
  ASSERT_EQ(images.size(), 2u);
  // Cuts the five characters of EPUB/, leaving the images/ path that a chapter in EPUB/text/
  // refers to after its ../ prefix.
  const std::string dot = images[0].substr(5);
  EXPECT_EQ(book.files.at(images[0]), kDot);
  EXPECT_EQ(book.files.at(images[1]), kOtherDot);
  // Comparing the whole list also proves that this chapter shows one image. The second chapter
  // shows two, so there only the first is compared.
  EXPECT_EQ(matches(book.files.at("EPUB/text/one.xhtml"), "<img src=\"\\.\\./([^\"]+)\""),
            std::vector<std::string>{dot});
  EXPECT_EQ(matches(book.files.at("EPUB/text/two.xhtml"), "<img src=\"\\.\\./([^\"]+)\"").at(0),
            dot);
}

// Every link of every chapter and of the contents leads to a file of the
// archive and to an id that file holds.
::testing::AssertionResult linksResolve(const EpubArchive& book) {
  std::vector<std::string> problems;
  size_t followed = 0;
  for (const auto& [name, text] : book.files) {
    if (!name.ends_with(".xhtml")) continue;
    // Links are relative to the file that holds them: EPUB/text/one.xhtml gives EPUB/text/, and
    // EPUB/nav.xhtml gives EPUB/.
    const std::string folder = name.substr(0, name.rfind('/') + 1);
    for (const std::string& href : matches(text, "<a [^>]*href=\"([^\"]+)\"")) {
      if (href.starts_with("https:") || href.starts_with("mailto:")) continue;
      const size_t hash = href.find('#');
      // A link that starts with # stays in its own file. For two.xhtml#later the part before the #
      // gives EPUB/text/two.xhtml, and later is then looked up as an id there. Without a # the
      // whole link is the file name and no id is asked for.
      const std::string file = hash == 0 ? name : folder + href.substr(0, hash);
      auto target = book.files.find(file);
      ++followed;
      if (target == book.files.end()) {
        problems.push_back(name + ": " + href + " (no file)");
      } else if (hash != std::string::npos &&
                 target->second.find("id=\"" + href.substr(hash + 1) + "\"") == std::string::npos) {
        problems.push_back(name + ": " + href + " (no id)");
      }
    }
  }
  // A book without a single link to follow would otherwise pass, an empty archive included.
  if (followed == 0) return ::testing::AssertionFailure() << "no links";
  if (problems.empty()) return ::testing::AssertionSuccess();
  // Reports all broken links together, one per line, rather than stopping at the first.
  std::string all;
  for (const std::string& p : problems) all += p + "\n";
  return ::testing::AssertionFailure() << all;
}

TEST_F(Epub, LinksBetweenChaptersAndToHeadingsStayInTheBook) {
  writeCollection();
  const EpubArchive separated = bound();
  EXPECT_NE(separated.files.at("EPUB/text/one.xhtml").find("href=\"two.xhtml#later\""),
            std::string::npos);
  EXPECT_NE(separated.files.at("EPUB/text/three.xhtml").find("href=\"one.xhtml\""),
            std::string::npos);
  EXPECT_NE(separated.files.at("EPUB/text/title.xhtml").find("href=\"three.xhtml\""),
            std::string::npos);
  EXPECT_TRUE(linksResolve(separated));
  // The same sources as one chapter: the link to two.md#later, two.xhtml#later above, shrinks to
  // #later because its target is now in the same file. The title page has no file of its own
  // either.
  const EpubArchive combined = bound({"-m", "combined"});
  EXPECT_EQ(spine(combined), std::vector<std::string>{"text/index.xhtml"});
  EXPECT_NE(combined.files.at("EPUB/text/index.xhtml").find("href=\"#later\""), std::string::npos);
  EXPECT_TRUE(linksResolve(combined));
}

TEST_F(Epub, FootnotesAreTheReadersFootnotesAndNotesStayOut) {
  writeCollection();
  for (const std::string mode : {"separated", "combined"}) {
    const EpubArchive book = bound({"-m", mode});
    // Chapters and contents are searched as one text, so it does not matter which file holds a
    // note. The package file is left out, as the description is allowed there.
    std::string text;
    for (const auto& [name, bytes] : book.files) {
      if (name.ends_with(".xhtml")) text += bytes;
    }
    EXPECT_EQ(text.find("secret speaker note"), std::string::npos) << mode;
    // The description the page keeps with the notes is the book's, not its text's.
    EXPECT_EQ(text.find("secret description"), std::string::npos) << mode;
    EXPECT_NE(book.files.at("EPUB/package.opf").find("<dc:description>secret description<"),
              std::string::npos);
    EXPECT_EQ(text.find("<script"), std::string::npos) << mode;
    const std::vector<std::string> refs =
        matches(text,
                "<a class=\"footnote-link\" epub:type=\"noteref\" role=\"doc-noteref\" "
                "href=\"#([^\"]+)\"");
    // One reference in the whole book, whichever the mode. The captured id must also exist before
    // it is used to find the matching aside.
    ASSERT_EQ(refs.size(), 1u) << mode;
    EXPECT_NE(
        text.find("<aside epub:type=\"footnote\" role=\"doc-footnote\" class=\"footnote\" id=\"" +
                  refs[0] + "\">"),
        std::string::npos)
        << mode;
    EXPECT_NE(text.find("The note's text."), std::string::npos) << mode;
  }
}

TEST_F(Epub, RenderMakesABookOfOneDocument) {
  write("notes/My Talk.md",
        "---\ntitle: A Talk\nlang: fr\n---\n# Opening\n\n## Middle\n\n<!-- say hello -->\n\n"
        "Words and a [missing link](elsewhere.md).\n");
  const Finished run = quirel({"render", "--epub", "-o", "out", "notes/My Talk.md"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The same link is reported twice, once because its file does not exist and once because it
  // leads out of the book. Neither fails a run without --strict.
  EXPECT_TRUE(hasLines(run.err, {".*link to a file that does not exist.*line=11.*elsewhere\\.md",
                                 ".*link leads out of the e-book.*elsewhere\\.md.*",
                                 ".*rendered to out/my-talk\\.epub!"}));
  const EpubArchive book = readEpub((dir / "out/my-talk.epub").string());
  // A single document gets no title page. Its name is lowered and the blank becomes a hyphen, for
  // the book and the chapter alike.
  EXPECT_EQ(spine(book), std::vector<std::string>{"text/my-talk.xhtml"});
  const std::string& chapter = book.files.at("EPUB/text/my-talk.xhtml");
  EXPECT_EQ(chapter.find("say hello"), std::string::npos);
  // The link is dropped but its words stay in the sentence.
  EXPECT_NE(chapter.find("Words and a missing link."), std::string::npos);
  EXPECT_NE(book.files.at("EPUB/package.opf").find("<dc:language>fr</dc:language>"),
            std::string::npos);
  EXPECT_NE(book.files.at("EPUB/nav.xhtml").find("Middle"), std::string::npos);
  // Neither an HTML page nor a temporary file may be left beside the book.
  EXPECT_EQ(entries("out"), std::vector<std::string>{"my-talk.epub"});
}

TEST_F(Epub, AFailedRunKeepsTheOldBook) {
  writeCollection();
  write("index.epub", "the old book");
  // A section that cannot be read: a folder where its file should be.
  fs::remove(dir / "book/two.md");
  fs::create_directories(dir / "book/two.md");
  const Finished bind = quirel({"bind", "--epub", "book/_index.md"});
  EXPECT_EQ(bind.status, 1);
  EXPECT_EQ(read("index.epub"), "the old book");

  write("talk.epub", "the old talk");
  fs::create_directories(dir / "talk.md");
  const Finished render = quirel({"render", "--epub", "talk.md"});
  EXPECT_EQ(render.status, 1);
  EXPECT_NE(render.err.find("talk.md"), std::string::npos) << render.err;
  EXPECT_EQ(read("talk.epub"), "the old talk");
  // Looks for hidden leftovers named after the book, such as a half-written archive of the failed
  // bind.
  for (const std::string& name : entries()) EXPECT_FALSE(name.starts_with(".index.epub")) << name;
}

TEST_F(Epub, IsRefusedWithTheLiveFormsAndOtherOutputs) {
  write("talk.md", kTalk);
  writeCollection();
  for (const std::string other : {"--watch", "--serve", "--pdf", "--with-notes"}) {
    // The conflicting flag follows --epub in one run and precedes it in the other, so the refusal
    // cannot depend on their order.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"render", "--epub", other, "talk.md"},
          std::vector<std::string>{"bind", other, "--epub", "book/_index.md"}}) {
      const Finished run = quirel(args);
      EXPECT_EQ(run.status, 1) << args[0] << " " << other;
      EXPECT_TRUE(hasLines(
          run.err, {".*--epub cannot be combined with --watch, --serve, --pdf or --with-notes"}))
          << run.err;
    }
  }
  // The refusal has to come before anything is written.
  EXPECT_FALSE(exists("talk.epub"));
  EXPECT_FALSE(exists("index.epub"));
}

}  // namespace
}  // namespace quirel::e2e
