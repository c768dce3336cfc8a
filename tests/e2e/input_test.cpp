/*
 * Feeds sources holding Windows-1252 bytes to the command and checks that the pages come out as
 * UTF-8, with one warning for each such file. A test writes its sources, runs render or bind, then
 * looks at the log in err and at the pages read back. The warnings name the line of the first byte
 * that is not UTF-8, so adding or moving lines in a source shifts the expected numbers.
 */
#include "cli_fixture.h"

namespace quirel::e2e {
namespace {

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  // The search resumes one character after each match, so overlapping matches count too: "aa" is
  // found twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A file saved in an older encoding: its front matter and body.
const char* const kLatin =
    "---\ntitle: Caf\xE9\n---\n# Caf\xE9\n\nCo\xFBt: 5 \x80, \x93quoted\x94 and \x81.\n";

TEST_F(Cli, TextThatIsNotUtf8IsReadAsWindows1252WithOneWarning) {
  write("latin.md", kLatin);
  Finished r = quirel({"render", "latin.md"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(hasLines(r.err, {"! input is not UTF-8, read as Windows-1252 file=latin\\.md line=2",
                               "- rendered to latin\\.html!"}));
  const std::string page = read("latin.html");
  EXPECT_NE(page.find("<title>Caf\xC3\xA9</title>"), std::string::npos);
  // Byte 81 has no character in Windows-1252; it is expected as the control character U+0081, not
  // dropped or replaced.
  EXPECT_NE(page.find("Co\xC3\xBBt: 5 \xE2\x82\xAC, \xE2\x80\x9Cquoted\xE2\x80\x9D and \xC2\x81."),
            std::string::npos)
      << page.substr(page.find("<body"), 2000);
  EXPECT_EQ(page.find("\xEF\xBF\xBD"), std::string::npos) << "no character replaced";

  Finished strict = quirel({"render", "--strict", "latin.md"});
  EXPECT_EQ(strict.status, 1);
  EXPECT_TRUE(hasLines(strict.err, {"...",
                                    "! warnings fail the run with --strict file=latin\\.md "
                                    "warnings=1"}));
}

// The index and every section are read more than once on the way to a
// collection's pages; each file is warned about once all the same.
TEST_F(Cli, ACollectionWarnsOncePerFileNotInUtf8) {
  write("book/_index.md",
        "---\ntitle: Recettes\ncollection_title: Recettes\n---\n\n- [Caf\xE9](cafe.md)\n"
        "- [Th\xE9](the.md)\n");
  write("book/cafe.md", kLatin);
  // This section is valid UTF-8, accents included, so the total below is two warnings for three
  // files.
  write("book/the.md", "# Th\xC3\xA9\n\nSee [caf\xC3\xA9](cafe.md#cafe).\n");
  for (const char* mode : {"separated", "combined"}) {
    SCOPED_TRACE(mode);
    Finished r = quirel({"bind", "-m", mode, "-o", mode, "book/_index.md"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count(r.err, "input is not UTF-8"), 2u) << r.err;
    EXPECT_EQ(count(r.err, "! input is not UTF-8, read as Windows-1252 file=book/_index.md line=6"),
              1u)
        << r.err;
    EXPECT_EQ(count(r.err, "! input is not UTF-8, read as Windows-1252 file=book/cafe.md line=2"),
              1u)
        << r.err;
    const std::string cover = read(std::string(mode) + "/index.html");
    EXPECT_NE(cover.find(">Caf\xC3\xA9</a>"), std::string::npos);
    EXPECT_EQ(cover.find("\xEF\xBF\xBD"), std::string::npos);
  }
}

}  // namespace
}  // namespace quirel::e2e
