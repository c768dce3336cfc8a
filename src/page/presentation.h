#pragma once

#include <string>

#include "markdown/frontmatter.h"
#include "page/value.h"

namespace quirel::page {

// The record every template is executed with. The members after FrontMatter
// are trusted and inserted unchanged: Body, ToC and Footnotes as HTML,
// BaseStyle and OutputStyle as CSS, Paged and Script as JavaScript.
struct presentationData {
  quirel::FrontMatter FrontMatter;
  std::string Body;
  std::string ToC;
  std::string Footnotes;
  std::string BaseStyle;
  std::string OutputStyle;
  std::string Paged;
  std::string Script;
  std::string CollectionPage;  // a text, escaped where it is inserted
  std::string Title;           // a text
  std::string PageBreak;       // "h1", "h2" or "none"
  std::string ColorScheme;     // the color-scheme meta: "light dark", "light" or "dark"
  bool PrintNotes = false;
};

// The template's view of the record; it refers to data's bytes, which must
// outlive it. An absent section list is missing data, which ranges over nothing.
Value toValue(const presentationData& data);

}  // namespace quirel::page
