#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/error.h"

namespace quirel {

struct Section {
  std::string Name;
  std::string Path;
};

struct FrontMatter {
  std::string Author;
  std::string Date;
  std::string Description;
  std::string Location;
  std::string Title;
  std::string CollectionTitle;
  // The page's own page_break and paper settings, as written; checked where
  // the page is made.
  std::string PageBreak;
  std::string Paper;
  // The page's language and its own words by name, likewise as written.
  std::string Lang;
  std::vector<std::pair<std::string, std::string>> Labels;
  std::string ColorScheme;
  // Stylesheets for this page, as written: one text or a list of them.
  std::vector<std::string> StyleAdd;
  // Absent and empty differ: a present but empty list makes the record non-empty.
  std::optional<std::vector<Section>> Sections;

  bool empty() const;
};

// "[{Name:a Path:b} {Name:c Path:d}]", the text form the log writes.
std::string formatSections(const std::vector<Section>& sections);

}  // namespace quirel

namespace quirel::markdown {

struct FrontMatterSplit {
  FrontMatter frontMatter;  // as far as the decoder got
  // The text after the block, also when the block does not decode: a broken
  // front matter is reported, never shown as the page's first paragraphs.
  std::string body;
  std::optional<Error> error;  // set when the block does not decode
  int errorLine = 0;           // the text's line the error is on, counted from 1
};

// Splits and decodes a front matter block at the top of the text. Pure: logs nothing.
FrontMatterSplit splitFrontMatter(std::string_view text);

// Splits the front matter, logging as a document's front matter is logged
// ("error parsing front matter" with the file and line, "no front matter
// found", "found front matter:" and its five lines).
FrontMatter readFrontMatter(std::string_view text, std::string_view path, std::string& body);

}  // namespace quirel::markdown
