/*
 * Covers how a document is split into its front matter and its body, in YAML, TOML and JSON. Most
 * cases call splitFrontMatter, which returns the decoded record, the remaining text and, on
 * failure, an error with its line in the whole text. The last group calls readFrontMatter, which
 * hands the body out through a parameter and reports the outcome to the log, so those tests
 * capture the logger and reset it afterwards. Three outcomes are kept apart: a block that decodes,
 * no block at all, and a block that fails but is still cut from the body.
 */
#include "markdown/frontmatter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "log/log.h"

namespace quirel::markdown {
namespace {

struct FormCase {
  const char* name;
  const char* text;
};

class FrontMatterForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(FrontMatterForms, DecodesTheTitleAndKeepsTheRestAsBody) {
  FrontMatterSplit split = splitFrontMatter(GetParam().text);
  // The check stops the test, as nothing after it is worth comparing once decoding has failed; the
  // message is read only on that path.
  ASSERT_FALSE(split.error) << split.error->message;
  EXPECT_EQ(split.frontMatter.Title, "T");
  EXPECT_EQ(split.frontMatter.Author, "A");
  EXPECT_EQ(split.body, "# Body\n");
}

// A name after the opening marker chooses the format, so "---toml" holds TOML although it closes
// with the plain "---" of YAML. In the bare brace form the braces belong to the JSON itself, and
// the blank line that ends the block is removed with it. Blank lines before the block and blanks
// around a marker are tolerated.
const FormCase kForms[] = {
    {"yaml", "---\ntitle: T\nauthor: A\n---\n# Body\n"},
    {"yaml_named", "---yaml\ntitle: T\nauthor: A\n---\n# Body\n"},
    {"toml", "+++\ntitle = \"T\"\nauthor = \"A\"\n+++\n# Body\n"},
    {"toml_named", "---toml\nTitle = \"T\"\nAUTHOR = \"A\"\n---\n# Body\n"},
    {"json", ";;;\n{\"title\": \"T\", \"Author\": \"A\"}\n;;;\n# Body\n"},
    {"json_named", "---json\n{\"title\": \"T\", \"author\": \"A\"}\n---\n# Body\n"},
    {"json_braces", "{\n\"title\": \"T\",\n\"author\": \"A\"\n}\n\n# Body\n"},
    {"blank_lines_and_blanks_around_markers", "\n  \n --- \ntitle: T\nauthor: A\n---  \n# Body\n"},
    {"windows_line_breaks", "---\r\ntitle: T\r\nauthor: A\r\n---\r\n# Body\n"},
};

// GoogleTest accepts only letters, digits and underscores in these names, and each must be unique
// within the suite.
INSTANTIATE_TEST_SUITE_P(Markdown, FrontMatterForms, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

struct NoFrontMatterCase {
  const char* name;
  const char* text;
};

class NoFrontMatter : public ::testing::TestWithParam<NoFrontMatterCase> {};

TEST_P(NoFrontMatter, LeavesTheWholeTextAsBody) {
  FrontMatterSplit split = splitFrontMatter(GetParam().text);
  EXPECT_FALSE(split.error);
  EXPECT_TRUE(split.frontMatter.empty());
  // The whole input has to come back, an opening marker included: a start that is never closed is
  // ordinary text.
  EXPECT_EQ(split.body, GetParam().text);
}

// A lone "---" may just as well be a Markdown rule, so a missing end is no error. In the last case
// the closing brace is followed by text instead of a blank line, so the block is never closed.
const NoFrontMatterCase kNoFrontMatter[] = {
    {"empty", ""},
    {"plain_text", "# Title\n\ntext\n"},
    {"only_line_without_break", "---"},
    {"start_without_end", "---\ntitle: T\n\n# Title\n"},
    {"other_line_first", "text\n---\ntitle: T\n---\n"},
    {"brace_never_closed_before_blank", "{\n\"title\": \"T\"\n}\ntext\n"},
};

INSTANTIATE_TEST_SUITE_P(Markdown, NoFrontMatter, ::testing::ValuesIn(kNoFrontMatter),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrontMatterSplitting, EmptyBlockIsNoErrorAndLeavesNoMarkersInTheBody) {
  // A block with nothing in it differs from no block: the record is empty in both cases, but here
  // the markers are gone from the body.
  FrontMatterSplit split = splitFrontMatter("---\n---\nText");
  EXPECT_FALSE(split.error);
  EXPECT_TRUE(split.frontMatter.empty());
  EXPECT_EQ(split.body, "Text");
}

TEST(FrontMatterSplitting, ClosingBraceCountsOnlyBeforeABlankLineOrTheEnd) {
  // The first line holding only "}" is followed by another brace, so it closes the inner object
  // and not the block. The second stands before a blank line and ends it.
  FrontMatterSplit nested =
      splitFrontMatter("{\n\"title\": \"T\",\n\"x\": {\n\"a\": 1\n}\n}\n\nBody");
  ASSERT_FALSE(nested.error) << nested.error->message;
  EXPECT_EQ(nested.frontMatter.Title, "T");
  EXPECT_EQ(nested.body, "Body");

  // The end of the text serves as well as a blank line, even without a final line break.
  FrontMatterSplit atEnd = splitFrontMatter("{\n\"title\": \"T\"\n}");
  EXPECT_EQ(atEnd.frontMatter.Title, "T");
  EXPECT_EQ(atEnd.body, "");
}

TEST(FrontMatterYaml, TakesScalarsAsWrittenAndIgnoresUnknownKeys) {
  // YAML could read these values as a date, a number and a boolean. The record holds texts, so
  // 1.50 must not shrink to 1.5 and yes must not become true. A key without a value gives an empty
  // text, and the list under the unknown key is skipped without an error.
  FrontMatterSplit split = splitFrontMatter(
      "---\ndate: 2024-05-01\nauthor: 1.50\ndescription: yes\nlocation:\n"
      "collection_title: Book\nunknown: [1, 2]\n---\n");
  ASSERT_FALSE(split.error) << split.error->message;
  EXPECT_EQ(split.frontMatter.Date, "2024-05-01");
  EXPECT_EQ(split.frontMatter.Author, "1.50");
  EXPECT_EQ(split.frontMatter.Description, "yes");
  EXPECT_EQ(split.frontMatter.Location, "");
  EXPECT_EQ(split.frontMatter.CollectionTitle, "Book");
  // An absent list is not the same as an empty one, which the record test further down relies on.
  EXPECT_FALSE(split.frontMatter.Sections);
}

// A date is shown as the writer wrote it, whatever its kind in the format.
TEST(FrontMatterDates, AreTakenAsWritten) {
  struct Case {
    const char* text;
    const char* date;
  };
  // TOML has date and time types of its own, so printing the decoded value could change its
  // spelling. The lower-case t, the .50 and the blank between date and time must all survive,
  // while the comment behind the value is left out.
  const Case cases[] = {
      {"+++\ndate = 2025-01-02\n+++\n", "2025-01-02"},
      {"+++\ndate = 1979-05-27 07:32:00.50-07:00 # the talk\n+++\n",
       "1979-05-27 07:32:00.50-07:00"},
      {"+++\ndate = 1979-05-27t07:32:00Z\n+++\n", "1979-05-27t07:32:00Z"},
      {"+++\ntitle = \"Ünïcödé\"\n  date   =   07:32:00\n+++\n", "07:32:00"},
      {"---\ndate: 2025-01-02\n---\n", "2025-01-02"},
      {"---\ndate: 2001-12-14t21:59:43.10-05:00\n---\n", "2001-12-14t21:59:43.10-05:00"},
  };
  for (const Case& c : cases) {
    FrontMatterSplit split = splitFrontMatter(c.text);
    ASSERT_FALSE(split.error) << c.text << ": " << split.error->message;
    EXPECT_EQ(split.frontMatter.Date, c.date) << c.text;
  }
  // Columns count characters, not bytes, on the line of the date.
  FrontMatterSplit sections =
      splitFrontMatter("+++\nsections = [{path = \"Ünï.md\", name = 2025-01-02}]\n+++\n");
  ASSERT_FALSE(sections.error) << sections.error->message;
  // Ü and ï take two bytes each, so the date starts at the 38th character of its line but at the
  // 40th byte. Taking one count for the other would cut the date in the wrong place. The output
  // names Name first although the source gives the path first.
  EXPECT_EQ(formatSections(*sections.frontMatter.Sections), "[{Name:2025-01-02 Path:Ünï.md}]");
}

TEST(FrontMatterYaml, ReadsSections) {
  FrontMatterSplit split = splitFrontMatter(
      "---\nsections:\n  - name: One\n    path: one.md\n  - name: Two\n    path: b/two.md\n---\n");
  ASSERT_FALSE(split.error) << split.error->message;
  // Sections may be unset, so this check has to come before it is dereferenced below.
  ASSERT_TRUE(split.frontMatter.Sections);
  EXPECT_EQ(formatSections(*split.frontMatter.Sections),
            "[{Name:One Path:one.md} {Name:Two Path:b/two.md}]");
}

TEST(FrontMatterRecord, EmptySectionListMakesTheRecordNonEmpty) {
  FrontMatterSplit split = splitFrontMatter("---\nsections: []\n---\n");
  ASSERT_FALSE(split.error);
  // A list that is present makes the record non-empty even when it holds no entry; what counts is
  // that the key was given.
  EXPECT_FALSE(split.frontMatter.empty());
  EXPECT_EQ(formatSections(*split.frontMatter.Sections), "[]");
  EXPECT_TRUE(FrontMatter{}.empty());
}

TEST(FrontMatterTomlJson, MatchFieldNamesInAnyCase) {
  FrontMatterSplit toml = splitFrontMatter(
      "+++\ncollectiontitle = \"C\"\ncollection_title = \"no\"\n"
      "[[SECTIONS]]\nNAME = \"n\"\npath = \"p\"\n+++\n");
  // In TOML and JSON this field's name is collectiontitle, without an underscore, in any case. The
  // spelling collection_title, which YAML uses, is an unknown key here and must not overwrite the
  // value "C".
  ASSERT_FALSE(toml.error) << toml.error->message;
  EXPECT_EQ(toml.frontMatter.CollectionTitle, "C");
  EXPECT_EQ(formatSections(*toml.frontMatter.Sections), "[{Name:n Path:p}]");

  FrontMatterSplit json = splitFrontMatter(
      ";;;\n{\"CollectionTitle\": \"C\", \"collection_title\": \"no\", \"Date\": null,"
      " \"sections\": [{\"Name\": \"n\", \"PATH\": \"p\"}]}\n;;;\n");
  // The null for Date is accepted like a missing value and reported as no error.
  ASSERT_FALSE(json.error) << json.error->message;
  EXPECT_EQ(json.frontMatter.CollectionTitle, "C");
  EXPECT_EQ(formatSections(*json.frontMatter.Sections), "[{Name:n Path:p}]");
}

// The print settings a document may set for its own page, taken as written:
// the page checks them.
TEST(FrontMatterPrintSettings, EveryFormatReadsPageBreakAndPaper) {
  // Unlike the collection title, page_break keeps its underscore in all three formats, and TOML
  // and JSON still ignore its case.
  const char* texts[] = {
      "---\npage_break: none\npaper: A5 landscape\n---\n",
      "+++\nPage_Break = \"none\"\npaper = \"A5 landscape\"\n+++\n",
      ";;;\n{\"page_break\": \"none\", \"PAPER\": \"A5 landscape\"}\n;;;\n",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    FrontMatterSplit split = splitFrontMatter(text);
    ASSERT_FALSE(split.error) << split.error->message;
    EXPECT_EQ(split.frontMatter.PageBreak, "none");
    EXPECT_EQ(split.frontMatter.Paper, "A5 landscape");
    EXPECT_FALSE(split.frontMatter.empty());
  }
  FrontMatterSplit list = splitFrontMatter("---\npaper: [A4, A5]\n---\n");
  ASSERT_TRUE(list.error);
  // The message follows a fixed pattern: the format, the key, the shape wanted and the shape
  // found. The other formats word it the same way.
  EXPECT_EQ(list.error->message, "yaml: \"paper\" must be a text, not a list");
}

// A page's language and its own words, in each format; a word of the wrong
// shape is reported and the others are kept.
TEST(FrontMatterLanguage, EveryFormatReadsLangAndLabels) {
  const char* texts[] = {
      "---\nlang: de\nlabels:\n  contents: Inhalt\n  appendix: Anhang\n---\n",
      "+++\nLang = \"de\"\n[labels]\ncontents = \"Inhalt\"\nappendix = \"Anhang\"\n+++\n",
      ";;;\n{\"LANG\": \"de\", \"labels\": {\"contents\": \"Inhalt\", \"appendix\": "
      "\"Anhang\"}}\n;;;\n",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    FrontMatterSplit split = splitFrontMatter(text);
    ASSERT_FALSE(split.error) << split.error->message;
    EXPECT_EQ(split.frontMatter.Lang, "de");
    // Sorting a copy keeps the order of the decoded labels out of the comparison, since only the
    // pairs matter here.
    std::vector<std::pair<std::string, std::string>> labels = split.frontMatter.Labels;
    std::ranges::sort(labels);
    EXPECT_EQ(labels, (decltype(labels){{"appendix", "Anhang"}, {"contents", "Inhalt"}}));
    EXPECT_FALSE(split.frontMatter.empty());
  }
  // Each format calls the container by its own word: a mapping in YAML, a table in TOML and an
  // object in JSON. The cases holding "done" put one good label after a bad one.
  const std::pair<const char*, const char*> wrongShapes[] = {
      {"---\nlabels: Inhalt\n---\n", "yaml: \"labels\" must be a mapping, not a text"},
      {"---\nlabels:\n  contents: [a, b]\n  done: ok\n---\n",
       "yaml: \"contents\" must be a text, not a list"},
      {"+++\nlabels = \"x\"\n+++\n", "toml: \"labels\" must be a table, not a text"},
      {"+++\n[labels]\ncontents = 3\ndone = \"ok\"\n+++\n",
       "toml: \"contents\" must be a text, not a number"},
      {";;;\n{\"labels\": [\"x\"]}\n;;;\n", "json: \"labels\" must be an object, not a list"},
      {";;;\n{\"labels\": {\"contents\": true, \"done\": \"ok\"}}\n;;;\n",
       "json: \"contents\" must be a text, not a boolean"},
  };
  for (const auto& [text, message] : wrongShapes) {
    SCOPED_TRACE(text);
    FrontMatterSplit split = splitFrontMatter(text);
    ASSERT_TRUE(split.error);
    EXPECT_EQ(split.error->message, message);
    // Exactly one label may remain: the bad one is left out without taking the good one after it
    // along.
    if (std::string_view(text).find("done") != std::string_view::npos) {
      ASSERT_EQ(split.frontMatter.Labels.size(), 1u);
      EXPECT_EQ(split.frontMatter.Labels[0].second, "ok");
    }
  }
}

struct DecodingErrorCase {
  const char* name;
  const char* text;
  // Only this part has to occur in the message, so the rest of the decoder's wording is free.
  const char* messagePart;
  int line;  // in the whole text
};

class FrontMatterDecodingError : public ::testing::TestWithParam<DecodingErrorCase> {};

// The block is left out of the body all the same: a broken front matter is
// never shown as text.
TEST_P(FrontMatterDecodingError, ReportsTheErrorWithItsLineAndLeavesTheBlockOut) {
  FrontMatterSplit split = splitFrontMatter(GetParam().text);
  ASSERT_TRUE(split.error);
  EXPECT_NE(split.error->message.find(GetParam().messagePart), std::string::npos)
      << split.error->message;
  EXPECT_EQ(split.errorLine, GetParam().line) << split.error->message;
  // Every case ends with the same one-letter body, so any trace of the failed block would show.
  EXPECT_EQ(split.body, "x");
}

// The table below stores a pointer into this string, so it has to be defined before the table and
// live as long as it. Its 2000 open brackets go beyond the nesting depth the reader accepts.
const std::string kDeepYaml = "---\ntitle: " + std::string(2000, '[') + "\n---\nx";

const DecodingErrorCase kDecodingErrors[] = {
    {"yaml_list_for_text", "---\nauthor: A\ntitle: [a, b]\n---\nx", "\"title\" must be a text", 3},
    {"yaml_mapping_for_text", "---\ntitle:\n  a: b\n---\nx", "\"title\" must be a text", 3},
    {"yaml_sections_not_a_list", "---\nsections: one\n---\nx", "\"sections\" must be a list", 2},
    {"yaml_syntax", "\n\n---\ntitle: T\nauthor: a: b\n---\nx", "yaml: column", 5},
    {"yaml_too_deep", kDeepYaml.c_str(), "nested too deeply", 2},
    {"yaml_not_a_mapping", "---\njust words\n---\nx", "must be a mapping", 2},
    {"toml_number", "+++\ntitle = \"T\"\nauthor = 3\n+++\nx", "\"author\" must be a text", 3},
    {"toml_syntax", "+++\ntitle = \"T\"\n\ntitle = \n+++\nx", "toml: column", 4},
    {"json_number", ";;;\n{\"title\": \"T\",\n \"author\": 3}\n;;;\nx", "\"author\" must be a text",
     3},
    {"json_sections_of_texts", ";;;\n{\"sections\": [\"a\"]}\n;;;\nx", "list of objects", 2},
    {"json_syntax", ";;;\n{\n\"title\": \"T\",\n\"author\": }\n;;;\nx", "json: column 11: syntax",
     4},
    {"json_braces_syntax", "{\n\"title\": \"T\",,\n}\n\nx", "json: column 14: syntax", 2},
    // Where the decoder cannot tell, the block's first line.
    {"json_not_an_object", "\n---json\n[1]\n---\nx", "must be an object", 2},
};

INSTANTIATE_TEST_SUITE_P(Markdown, FrontMatterDecodingError, ::testing::ValuesIn(kDecodingErrors),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrontMatterDecodingError, RecordKeepsWhatTheDecoderSet) {
  FrontMatterSplit split = splitFrontMatter("---\nauthor: A\ntitle: [a, b]\n---\nx");
  // An error does not empty the record; the author decoded beside the faulty title is still there.
  EXPECT_EQ(split.frontMatter.Author, "A");
}

// The level is debug because the outcomes of a normal read are logged as debug lines and would not
// show at info. The logger is given the address of lines_, so the reset must run before the
// fixture goes away.
class ReadFrontMatterLog : public ::testing::Test {
 protected:
  void SetUp() override {
    log::captureForTesting(&lines_);
    log::setupLogger("debug");
  }
  void TearDown() override { log::resetForTesting(); }
  std::string lines_;
};

// What was found is only of interest when looking into a run.
TEST(ReadFrontMatterLevels, NormalOutcomesAreDebugLines) {
  std::string lines;
  log::captureForTesting(&lines);
  log::setupLogger("info");
  std::string body;
  readFrontMatter("---\ntitle: Notes\n---\n# Notes\n", "a.md", body);
  readFrontMatter("# No front matter\n", "b.md", body);
  // The captured string is local to this test, so the logger has to let go of it before the test
  // returns.
  log::resetForTesting();
  EXPECT_EQ(lines, "");
}

TEST_F(ReadFrontMatterLog, FoundFrontMatterLogsFiveFieldLines) {
  std::string body;
  FrontMatter record = readFrontMatter("---\ntitle: Notes\n---\n# Notes\n", "a.md", body);
  EXPECT_EQ(record.Title, "Notes");
  EXPECT_EQ(body, "# Notes\n");
  EXPECT_NE(lines_.find("found front matter:"), std::string::npos) << lines_;
  // Each search starts where the last key was found, so the fields must appear in this order. Keys
  // without a value are expected too, and once one is missing the later searches fail as well.
  size_t at = 0;
  for (const char* key : {"title=Notes", "author=", "date=", "description=", "location="}) {
    at = lines_.find(key, at);
    EXPECT_NE(at, std::string::npos) << key << " in " << lines_;
  }
}

TEST_F(ReadFrontMatterLog, MissingFrontMatterIsLoggedWithThePath) {
  std::string body;
  readFrontMatter("---\n---\ntext", "notes/talk.md", body);
  EXPECT_EQ(body, "text");
  // A block that is present but empty is logged as missing, although its markers are still removed
  // from the body.
  EXPECT_NE(lines_.find("no front matter found"), std::string::npos) << lines_;
  EXPECT_NE(lines_.find("file=notes/talk.md"), std::string::npos) << lines_;
}

TEST_F(ReadFrontMatterLog, DecodingErrorNamesTheFileAndLineAndLeavesTheBlockOut) {
  std::string body;
  readFrontMatter("---\nauthor: A\ntitle: [a, b]\n---\n# Hi\n", "notes/a.md", body);
  EXPECT_EQ(body, "# Hi\n");
  EXPECT_NE(lines_.find("error parsing front matter file=notes/a.md line=3 err="),
            std::string::npos)
      << lines_;
  // A failed block is reported once, as an error, and not a second time as missing.
  EXPECT_EQ(lines_.find("no front matter found"), std::string::npos) << lines_;
}

}  // namespace
}  // namespace quirel::markdown
