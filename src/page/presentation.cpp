#include "page/presentation.h"

namespace quirel::page {

value toValue(const presentationData& data) {
  const auto& fm = data.FrontMatter;
  value frontMatter;
  frontMatter.kind = valueKind::record;
  frontMatter.add("Author", value::ofText(fm.Author));
  frontMatter.add("Date", value::ofText(fm.Date));
  frontMatter.add("Description", value::ofText(fm.Description));
  frontMatter.add("Location", value::ofText(fm.Location));
  frontMatter.add("Title", value::ofText(fm.Title));
  frontMatter.add("CollectionTitle", value::ofText(fm.CollectionTitle));
  value sections;
  if (fm.Sections) {
    sections.kind = valueKind::list;
    for (const auto& s : *fm.Sections) {
      value entry;
      entry.kind = valueKind::record;
      entry.add("Name", value::ofText(s.Name));
      entry.add("Path", value::ofText(s.Path));
      sections.members.push_back(std::move(entry));
    }
  }
  frontMatter.add("Sections", std::move(sections));

  value page;
  page.kind = valueKind::record;
  page.add("FrontMatter", std::move(frontMatter));
  page.add("Body", value::ofText(data.Body, valueKind::html));
  page.add("ToC", value::ofText(data.ToC, valueKind::html));
  page.add("Footnotes", value::ofText(data.Footnotes, valueKind::html));
  page.add("CollectionPage", value::ofText(data.CollectionPage));
  page.add("BaseStyle", value::ofText(data.BaseStyle, valueKind::css));
  page.add("OutputStyle", value::ofText(data.OutputStyle, valueKind::css));
  page.add("Paged", value::ofText(data.Paged, valueKind::script));
  page.add("Script", value::ofText(data.Script, valueKind::script));
  return page;
}

}  // namespace quirel::page
