/*
 * Builds the tree of Values that templates walk by field name, with front matter, neighbouring
 * pages and labels as nested records. The names given to add are the ones templates write after a
 * dot, and the executor reports an error for a field it cannot find, so renaming one means
 * changing the templates too. The kind given to a text separates ready HTML, CSS and script from
 * plain text that is escaped where it lands.
 */
#include "page/presentation.h"

namespace quirel::page {

namespace {

// Both fields are added even for an empty section, so a template can test .Previous.Path on a page
// without a neighbour and not fail.
Value sectionValue(const Section& section) {
  Value entry;
  entry.kind = ValueKind::record;
  entry.add("Name", Value::ofText(section.Name));
  entry.add("Path", Value::ofText(section.Path));
  return entry;
}

}  // namespace

Value toValue(const presentationData& data) {
  const auto& fm = data.FrontMatter;
  Value frontMatter;
  frontMatter.kind = ValueKind::record;
  frontMatter.add("Author", Value::ofText(fm.Author));
  frontMatter.add("Date", Value::ofText(fm.Date));
  frontMatter.add("Description", Value::ofText(fm.Description));
  frontMatter.add("Location", Value::ofText(fm.Location));
  frontMatter.add("Title", Value::ofText(fm.Title));
  frontMatter.add("CollectionTitle", Value::ofText(fm.CollectionTitle));
  Value sections;
  // The field is added below even without a list, so that looking it up succeeds; a range then
  // takes its else branch.
  if (fm.Sections) {
    sections.kind = ValueKind::list;
    for (const auto& s : *fm.Sections) sections.members.push_back(sectionValue(s));
  }
  frontMatter.add("Sections", std::move(sections));

  Value page;
  page.kind = ValueKind::record;
  page.add("FrontMatter", std::move(frontMatter));
  // A new member holding finished markup or code needs its kind named here, as otherwise it is
  // treated as plain text.
  page.add("Body", Value::ofText(data.Body, ValueKind::html));
  page.add("ToC", Value::ofText(data.ToC, ValueKind::html));
  page.add("Footnotes", Value::ofText(data.Footnotes, ValueKind::html));
  page.add("CollectionPage", Value::ofText(data.CollectionPage));
  page.add("Title", Value::ofText(data.Title));
  page.add("PageBreak", Value::ofText(data.PageBreak));
  page.add("PrintNotes", Value::ofBool(data.PrintNotes));
  page.add("Lang", Value::ofText(data.Lang));
  page.add("Previous", sectionValue(data.Previous));
  page.add("Next", sectionValue(data.Next));
  // One neighbour is enough: a first page with only Next set gives true, a page with both paths
  // empty gives false.
  page.add("Pager", Value::ofBool(!data.Previous.Path.empty() || !data.Next.Path.empty()));
  Value labels;
  labels.kind = ValueKind::record;
  // Only the names in data.Labels become fields, so a template asking for another label stops with
  // an error.
  for (const auto& [name, word] : data.Labels) labels.add(name, Value::ofText(word));
  page.add("Labels", std::move(labels));
  page.add("ColorScheme", Value::ofText(data.ColorScheme));
  page.add("BaseStyle", Value::ofText(data.BaseStyle, ValueKind::css));
  page.add("OutputStyle", Value::ofText(data.OutputStyle, ValueKind::css));
  page.add("Paged", Value::ofText(data.Paged, ValueKind::script));
  page.add("Script", Value::ofText(data.Script, ValueKind::script));
  page.add("MarkupStyle", Value::ofText(data.MarkupStyle, ValueKind::css));
  page.add("Math", Value::ofText(data.Math, ValueKind::script));
  page.add("Search", Value::ofText(data.Search, ValueKind::script));
  page.add("SearchPage", Value::ofText(data.SearchPage));
  return page;
}

}  // namespace quirel::page
