/*
 * Checks that withDocumentInfo sets title and author in a PDF by appending to it, and that
 * pdfTextString encodes text for such a PDF. A hand-built one-page PDF stands in for the browser's
 * output. The updated bytes go through poppler's pdfinfo, whose report is searched for the
 * expected lines, so the result is judged by an independent reader. Inputs that cannot be updated
 * are checked by their error messages, without poppler.
 */
#include "pdf/info.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../e2e/process.h"
#include "scratch_dir.h"

namespace quirel::pdf {
namespace {

namespace fs = std::filesystem;

// A one-page PDF laid out as the browser writes one: its document
// information first, a classic cross-reference table, the trailer.
std::string browserLikePdf(const std::string& info) {
  // An object's number is its position here plus one: information 1, catalog 2, page tree 3, page
  // 4. The references inside the strings and in the trailer rely on this order.
  const std::vector<std::string> objects = {
      "<</Title (Old \\(draft\\) title)\n/Producer (Skia/PDF m156)\n/CreationDate "
      "(D:20261217135056+00'00')" +
          info + ">>",
      "<</Type /Catalog /Pages 3 0 R>>",
      "<</Type /Pages /Kids [4 0 R] /Count 1>>",
      "<</Type /Page /Parent 3 0 R /MediaBox [0 0 200 100]>>",
  };
  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, because the table has to point at the start of "1 0
    // obj". The two header lines are 9 and 6 bytes long, so the first offset is 15.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  // The 5 counts the free entry 0 and the four objects, and /Size in the trailer repeats it.
  // Another object needs both changed.
  pdf += "xref\n0 5\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    // An entry must be exactly 20 bytes, the blank before the line break included. Offset 15 gives
    // "0000000015 00000 n " and the break. Even a 20-digit offset would fit in the 32 bytes with
    // its closing zero.
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<</Size 5\n/Root 2 0 R\n/Info 1 0 R\n/ID [<0A1B> <0A1B>]>>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF";
  return pdf;
}

// Gives a test a scratch folder and a way to read a PDF back through pdfinfo. The checks in
// pdfinfo() are EXPECTs, so the report is returned even when poppler complains, and the test goes
// on to compare it.
class DocumentInfoTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = test_support::makeScratchDir("pdf-info"); }
  void TearDown() override { fs::remove_all(dir); }

  // What poppler reads from the PDF.
  std::string pdfinfo(const std::string& pdf) {
    const fs::path file = dir / "out.pdf";
    std::ofstream(file, std::ios::binary) << pdf;
    e2e::Finished run = e2e::runProgram("/usr/bin/pdfinfo", {file.string()}, dir.string(), {});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "") << "poppler had to repair the PDF";
    return run.out;
  }

  fs::path dir;
};

TEST_F(DocumentInfoTest, TitleAndAuthorAreSetAndTheRestKept) {
  struct Case {
    DocumentInfo info;
    std::vector<std::string> lines;  // of pdfinfo's report
  };
  const Case cases[] = {
      {{"Field Notes", "Ada Brook"},
       {"Title:           Field Notes", "Author:          Ada Brook"}},
      {{"Caf\xC3\xA9 (zwei) \xE2\x80\x94 \xF0\x9D\x84\x9E", "\xE5\xBC\xA0\xE4\xB8\x89"},
       {"Title:           Caf\xC3\xA9 (zwei) \xE2\x80\x94 \xF0\x9D\x84\x9E",
        "Author:          \xE5\xBC\xA0\xE4\xB8\x89"}},
      // An empty one is left as the browser wrote it.
      {{"", "Ada"}, {"Title:           Old (draft) title", "Author:          Ada"}},
      {{"New", ""}, {"Title:           New"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.info.title + "/" + c.info.author);
    Result<std::string> updated = withDocumentInfo(browserLikePdf(""), c.info);
    ASSERT_TRUE(updated) << updated.error().message;
    const std::string report = pdfinfo(*updated);
    for (const std::string& line : c.lines) {
      // The line break belongs to the search: without it a title with something extra at its end
      // would still match.
      EXPECT_NE(report.find(line + "\n"), std::string::npos) << report;
    }
    EXPECT_NE(report.find("Producer:        Skia/PDF m156\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Pages:           1\n"), std::string::npos) << report;
    EXPECT_EQ(report.find("Author:") != std::string::npos, !c.info.author.empty()) << report;
    EXPECT_TRUE(updated->starts_with(browserLikePdf("")))
        << "the browser's bytes stay as they were";
  }
}

// An author the browser wrote is replaced, not repeated.
TEST_F(DocumentInfoTest, AnEarlierAuthorIsReplaced) {
  // The extra text lands inside the information dictionary, just before its closing brackets.
  Result<std::string> updated =
      withDocumentInfo(browserLikePdf("\n/Author (Someone Else)"), {"T", "Ada"});
  ASSERT_TRUE(updated) << updated.error().message;
  EXPECT_NE(pdfinfo(*updated).find("Author:          Ada\n"), std::string::npos);
  // The original bytes stay in front and still contain the old author, so they are cut off and
  // only the appended part is searched.
  const std::string added = updated->substr(browserLikePdf("\n/Author (Someone Else)").size());
  EXPECT_EQ(added.find("Someone"), std::string::npos) << added;
}

TEST_F(DocumentInfoTest, NothingToSetLeavesThePdfAlone) {
  // With both fields empty the result must equal the input byte for byte, with no empty update
  // appended.
  EXPECT_EQ(withDocumentInfo(browserLikePdf(""), {}), browserLikePdf(""));
}

TEST(DocumentInfo, PdfsItCannotUpdateAreErrors) {
  const std::string good = browserLikePdf("");
  struct Case {
    std::string pdf;
    const char* message;
  };
  std::string noInfoObject = good;
  // Both texts are 11 characters long, so the offsets in the table stay right and the missing
  // object 9 is the one thing wrong with the PDF.
  noInfoObject.replace(noInfoObject.find("/Info 1 0 R"), 11, "/Info 9 0 R");
  // The first text has no table at all. The second keeps the table and a startxref but loses the
  // trailer, and must get a message of its own.
  const Case cases[] = {
      {"%PDF-1.7\nnot a table at all", "the PDF has no cross-reference table"},
      {good.substr(0, good.find("trailer")) + "startxref\n9\n%%EOF",
       "the PDF has no trailer after its last cross-reference table"},
      {noInfoObject, "the PDF's document information could not be read"},
  };
  for (const Case& c : cases) {
    Result<std::string> updated = withDocumentInfo(c.pdf, {"T", "A"});
    ASSERT_FALSE(updated);
    EXPECT_EQ(updated.error().message, c.message);
  }
}

// The bracket in "A)" needs no escape, since the string is written in hexadecimal. The last case
// lies beyond 16 bits and takes a surrogate pair: U+1D11E less 0x10000 is 0xD11E, whose upper ten
// bits 0x34 give D834 and whose lower ten bits 0x11E give DD1E.
TEST(DocumentInfo, TextStringsAreUtf16WithByteOrderMark) {
  EXPECT_EQ(pdfTextString(""), "<FEFF>");
  EXPECT_EQ(pdfTextString("A)"), "<FEFF00410029>");
  EXPECT_EQ(pdfTextString("\xC3\xA9\xE2\x80\x94"), "<FEFF00E92014>");
  EXPECT_EQ(pdfTextString("\xF0\x9D\x84\x9E"), "<FEFFD834DD1E>");
}

}  // namespace
}  // namespace quirel::pdf
