#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "markdown/frontmatter.h"
#include "page/value.h"

namespace quirel::page {

// The record every template is executed with. The members after FrontMatter
// are trusted and inserted unchanged: Body, ToC and Footnotes as HTML,
// BaseStyle, OutputStyle and MarkupStyle as CSS, Paged, Script, Math and Search as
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
  std::string Search;          // the search engine and what it searches; empty: none here
  std::string SearchPage;      // a text: the page carrying the search; empty: no search
  std::string CollectionPage;  // a text, escaped where it is inserted
  std::string Title;           // a text
  std::string PageBreak;       // "h1", "h2" or "none"
  std::string ColorScheme;     // the color-scheme meta: "light dark", "light" or "dark"
  bool PrintNotes = false;
  std::string Lang;  // the page's language tag, a text
  Section Previous;  // texts; an empty path where there is no such page
  Section Next;
  // The words the page writes itself, by name (.Labels.contents); texts
  // kept alive by whoever fills them.
  std::vector<std::pair<std::string_view, std::string_view>> Labels;
};

// The template's view of the record; it refers to data's bytes, which must
// outlive it. An absent section list is missing data, which ranges over nothing.
Value toValue(const presentationData& data);

}  // namespace quirel::page
