#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/error.h"
#include "markdown/frontmatter.h"
#include "page/template.h"
#include "settings/config.h"

namespace quirel::page {

// What a caller hands to renderFragment and renderDocument; the three HTML
// members are trusted and inserted unchanged.
struct pageContent {
  FrontMatter frontMatter;
  std::string Body;
  std::string ToC;
  std::string Footnotes;
  // The page the collection title links to; empty means "index.html".
  std::string CollectionPage;
  // The page's title, in its <title>, its PDF and atop its printed pages.
  std::string Title;
  // A combined collection starts its printed pages at level-1 headings
  // unless the settings say otherwise.
  bool combined = false;
  // The neighbouring pages of a collection's page; empty paths: none.
  Section Previous;
  Section Next;
  // markdown::kUses...: the markup whose styles and scripts the page carries.
  std::uint8_t uses = 0;
  // A collection's search: the page that carries it, which its search button
  // and key open (empty: the page has no search), and, on that page, what it
  // searches: the sections' text, gzipped, as binder::SearchCorpusWriter
  // gives it, or empty to search the page's own text.
  std::string SearchPage;
  std::optional<std::string> SearchCorpus;
};

// The built-in templates with those of tmpl_path over them (see assets.h).
Result<TemplateSet> pageTemplates(const Config& config);

// Executes a partial template ("frontmatter", "cover") without styles or scripts.
Result<std::string> renderFragment(const Config& config, const TemplateSet& templates,
                                   std::string_view name, const pageContent& content);
Result<std::string> renderFragment(const Config& config, std::string_view name,
                                   const pageContent& content);

// Executes the whole-page template "index" with every asset inlined: the
// settings' accent and faces after the base stylesheet, the style_add files
// after the print stylesheet.
Result<std::string> renderDocument(const Config& config, const pageContent& content);

}  // namespace quirel::page
