/*
 * Turns a page's content and the settings into HTML by filling a presentationData record,
 * converting it with toValue and executing a template over the result. Fragments carry the content
 * members alone, while a whole document also loads its stylesheets and scripts and joins them in
 * cascade order. The first step that fails ends the work and passes its error to the caller, so a
 * partly built page is never returned.
 */
#include "page/page.h"

#include "markdown/node.h"
#include "page/added_styles.h"
#include "page/assets.h"
#include "page/builtin_files.h"
#include "page/fonts.h"
#include "page/paged.h"
#include "page/presentation.h"
#include "page/template.h"

namespace quirel::page {

namespace {

// The members every template is executed with; styles and scripts are added
// for whole pages only.
presentationData contentData(const Config& config, const pageContent& content) {
  presentationData data;
  data.Lang = config.Lang;
  // Labels stores views, not copies, so the name and the word must both outlive data; label must
  // not hand back a temporary string.
  for (const settings::Label& known : settings::labelNames()) {
    data.Labels.emplace_back(known.name, label(config, known.name));
  }
  data.FrontMatter = content.frontMatter;
  data.Body = content.Body;
  data.ToC = content.ToC;
  data.Footnotes = content.Footnotes;
  data.CollectionPage = content.CollectionPage.empty() ? "index.html" : content.CollectionPage;
  data.Title = content.Title;
  data.Previous = content.Previous;
  data.Next = content.Next;
  return data;
}

// The paper size goes before the print stylesheet, so that an override of
// that stylesheet may still set a size of its own.
std::string paperRule(const settings::Paper& paper) {
  return "@media print{@page{size:" + settings::cssPageSize(paper) + "}}";
}

// An explicit setting wins over the kind of page, and only Auto is resolved here: with Auto, a
// combined collection gives H1 and a single page gives H2.
settings::PageBreak pageBreakFor(const Config& config, bool combined) {
  if (config.PageBreak != settings::PageBreak::Auto) return config.PageBreak;
  return combined ? settings::PageBreak::H1 : settings::PageBreak::H2;
}

// The styles of the markup the page uses, and only those, so that a page
// without it is as it always was.
Result<std::string> markupStyle(std::uint8_t uses) {
  struct Sheet {
    std::uint8_t use;
    std::string_view file;
  };
  // The order of the table is the order of the output. Math has two rows, the engine's sheet
  // first, so that math.css wins over it at equal specificity; a page with callouts and math gets
  // callouts.css, math.engine.css and math.css.
  static constexpr Sheet kSheets[] = {
      {markdown::kUsesCallouts, "assets/styles/callouts.css"},
      {markdown::kUsesCodeExtras, "assets/styles/code-blocks.css"},
      {markdown::kUsesMath, "assets/styles/math.engine.css"},
      {markdown::kUsesMath, "assets/styles/math.css"},
  };
  std::string style;
  for (const Sheet& sheet : kSheets) {
    if ((uses & sheet.use) == 0) continue;
    auto bytes = readBuiltin(sheet.file);
    if (!bytes) return std::unexpected(bytes.error());
    style.append(*bytes);
  }
  return style;
}

}  // namespace

Result<TemplateSet> pageTemplates(const Config& config) {
  return loadTemplates(config.TemplatePath, setInFile(config, "tmpl_path"));
}

Result<std::string> renderFragment(const Config& config, const TemplateSet& templates,
                                   std::string_view name, const pageContent& content) {
  // toValue only refers to the bytes of the record contentData returns. That temporary lives until
  // the whole expression ends, so execution finishes before it goes; holding the Value in a
  // variable would need the record held too.
  return executeTemplate(templates, name, toValue(contentData(config, content)));
}

Result<std::string> renderFragment(const Config& config, std::string_view name,
                                   const pageContent& content) {
  // The templates are loaded anew on each call. A caller with many fragments can load them once
  // with pageTemplates and use the overload above.
  auto templates = pageTemplates(config);
  if (!templates) return std::unexpected(templates.error());
  return renderFragment(config, *templates, name, content);
}

Result<std::string> renderDocument(const Config& config, const pageContent& content) {
  auto templates = pageTemplates(config);
  if (!templates) return std::unexpected(templates.error());
  auto base = loadAsset(config.BaseStylePath, "assets/styles/base.css",
                        setInFile(config, "base_style_path"));
  if (!base) return std::unexpected(base.error());
  auto web =
      loadAsset(config.WebStylePath, "assets/styles/web.css", setInFile(config, "web_style_path"));
  if (!web) return std::unexpected(web.error());
  auto print = loadAsset(config.PrintStylePath, "assets/styles/print.css",
                         setInFile(config, "print_style_path"));
  if (!print) return std::unexpected(print.error());
  auto paged = loadPagedScript(config.PagedPath, setInFile(config, "paged_path"));
  if (!paged) return std::unexpected(paged.error());
  auto script = loadAsset(config.JSPath, "assets/scripts/script.js", setInFile(config, "js_path"));
  if (!script) return std::unexpected(script.error());

  presentationData data = contentData(config, content);
  // lookRule comes after the base sheet so that its rules win at equal specificity. Nothing reads
  // base after this, which is why it may be moved from.
  data.BaseStyle = (config.EmbedFonts ? inlineFonts(*base) : std::move(*base)) + lookRule(config);
  // Later rules win in the cascade, so the order matters: web, paper size, print, then the user's
  // added styles, which can override all before them.
  data.OutputStyle = std::move(*web) + paperRule(config.Paper) + *print + addedStyles(config);
  data.PageBreak = settings::pageBreakName(pageBreakFor(config, content.combined));
  data.PrintNotes = config.PrintNotes;
  data.ColorScheme = settings::colorSchemeContent(config.ColorScheme);
  data.Paged = std::move(*paged);
  data.Script = std::move(*script);
  auto markup = markupStyle(content.uses);
  if (!markup) return std::unexpected(markup.error());
  data.MarkupStyle = std::move(*markup);
  // The same bit picks the math sheets in markupStyle, so styles and typesetter come together;
  // without it data.Math stays empty.
  if (content.uses & markdown::kUsesMath) {
    auto math = loadMathScript();
    if (!math) return std::unexpected(math.error());
    data.Math = std::move(*math);
  }
  data.SearchPage = content.SearchPage;
  // This asks whether a corpus is present, not whether it has content: a present but empty one
  // still brings the search script. SearchPage is set independently, so a page can point to a
  // search that another page carries.
  if (content.SearchCorpus) {
    auto search = loadSearchScript(*content.SearchCorpus);
    if (!search) return std::unexpected(search.error());
    data.Search = std::move(*search);
  }
  return executeTemplate(*templates, "index", toValue(data));
}

}  // namespace quirel::page
