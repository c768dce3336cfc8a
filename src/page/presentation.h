#pragma once

#include <string>

#include "markdown/frontmatter.h"
#include "page/value.h"

namespace quirel::page {

// The record every template is executed with. The members after FrontMatter
// are trusted and inserted unchanged: Body, ToC and Footnotes as HTML,
// BaseStyle, OutputStyle and MarkupStyle as CSS, Paged, Script and Math as
// JavaScript. MarkupStyle and Math are empty unless the page uses the markup
// they are for.
struct presentationData {
  quirel::FrontMatter FrontMatter;
  std::string Body;
  std::string ToC;
  std::string Footnotes;
  std::string BaseStyle;
  std::string OutputStyle;
  std::string Paged;
  std::string Script;
  std::string MarkupStyle;
  std::string Math;
  std::string CollectionPage;  // a text, escaped where it is inserted
  std::string Title;           // a text
  std::string PageBreak;       // "h1", "h2" or "none"
  bool PrintNotes = false;
};

// The template's view of the record; it refers to data's bytes, which must
// outlive it. An absent section list is missing data, which ranges over nothing.
Value toValue(const presentationData& data);

}  // namespace quirel::page
