/*
 * Checks how a document's language is found and which strings count as language tags. The first
 * test writes each text to a file, since frontMatterLanguage takes a path, and expects an empty
 * string whenever no usable tag is found. The second tests isLanguageTag alone.
 */
#include "epub/language.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scratch_dir.h"

namespace quirel::epub {
namespace {

namespace fs = std::filesystem;

TEST(Language, ComesFromTheFrontMatterInEveryFormat) {
  const fs::path dir = test_support::makeScratchDir("epub-language");
  struct Case {
    const char* text;
    const char* lang;
  };
  const Case cases[] = {
      {"---\ntitle: T\nlang: de-CH\n---\n# T\n", "de-CH"},
      {"\n\n---\nlang: fr\n---\ntext\n", "fr"},
      {"+++\ntitle = \"T\"\nlang = \"pt-BR\"\n+++\ntext\n", "pt-BR"},
      {"{\n  \"title\": \"T\",\n  \"lang\": \"es\"\n}\n\ntext\n", "es"},
      {"---\ntitle: T\n---\nlang: de\n", ""},
      {"# No front matter\n\nlang: de\n", ""},
      {"---\nlang: [de\n---\ntext\n", ""},
      // Not a language tag: warned about, and left to the default.
      {"---\nlang: deutsch bitte\n---\ntext\n", ""},
  };
  for (const Case& c : cases) {
    const fs::path file = dir / "doc.md";
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the next line reads it. Opening the file again truncates the previous case's text.
    std::ofstream(file) << c.text;
    EXPECT_EQ(frontMatterLanguage(file.string()), c.lang) << c.text;
  }
  fs::remove_all(dir);
}

TEST(Language, TagsHaveTheirShape) {
  // An x may lead a tag, as in "x-klingon", but the single letter "e" below is no tag.
  for (const char* tag : {"en", "pt-BR", "de-CH-1996", "zh-Hant-TW", "x-klingon"}) {
    EXPECT_TRUE(isLanguageTag(tag)) << tag;
  }
  for (const char* text : {"", "e", "deutsch bitte", "de_DE", "-de", "de-", "toolongtag"}) {
    EXPECT_FALSE(isLanguageTag(text)) << text;
  }
}

}  // namespace
}  // namespace quirel::epub
