/*
 * Connects the keys a writer may use with the fields of the record, and words the errors the
 * decoders share. A decoder looks its key up in one table, exactly for YAML or in any letter case
 * otherwise, and gets a Field. It then asks textField where that field's text is stored. A field
 * missing from the table is ignored as an unknown key.
 */
#include "markdown/frontmatter_fields.h"

#include <array>

#include "common/ascii.h"

namespace quirel::markdown::fields {

namespace {

struct FieldKey {
  Field field;
  std::string_view yamlKey;
  std::string_view name;  // the field's own name, matched in any case
};

// The two spellings differ just for the collection title: YAML takes "collection_title", while the
// any-case lookup takes "CollectionTitle" without the underscore. A new field needs a row here, a
// larger array size and a case in textField.
constexpr std::array<FieldKey, 13> kFields = {{
    {Field::Author, "author", "author"},
    {Field::Date, "date", "date"},
    {Field::Description, "description", "description"},
    {Field::Location, "location", "location"},
    {Field::Title, "title", "title"},
    {Field::CollectionTitle, "collection_title", "collectiontitle"},
    {Field::PageBreak, "page_break", "page_break"},
    {Field::Paper, "paper", "paper"},
    {Field::Lang, "lang", "lang"},
    {Field::Labels, "labels", "labels"},
    {Field::ColorScheme, "color_scheme", "color_scheme"},
    {Field::StyleAdd, "style_add", "style_add"},
    {Field::Sections, "sections", "sections"},
}};

}  // namespace

std::string* textField(FrontMatter& record, Field field) {
  switch (field) {
    case Field::Author:
      return &record.Author;
    case Field::Date:
      return &record.Date;
    case Field::Description:
      return &record.Description;
    case Field::Location:
      return &record.Location;
    case Field::Title:
      return &record.Title;
    case Field::CollectionTitle:
      return &record.CollectionTitle;
    case Field::PageBreak:
      return &record.PageBreak;
    case Field::Paper:
      return &record.Paper;
    case Field::Lang:
      return &record.Lang;
    case Field::ColorScheme:
      return &record.ColorScheme;
    // These hold lists or pairs, not one text, so callers must branch on them before using the
    // pointer.
    case Field::Labels:
    case Field::StyleAdd:
    case Field::Sections:
      return nullptr;
  }
  return nullptr;
}

std::optional<Field> yamlField(std::string_view key) {
  for (const FieldKey& entry : kFields) {
    if (entry.yamlKey == key) return entry.field;
  }
  return std::nullopt;
}

std::optional<Field> namedField(std::string_view key) {
  for (const FieldKey& entry : kFields) {
    if (equalsIgnoringCase(key, entry.name)) return entry.field;
  }
  return std::nullopt;
}

std::string wrongShape(std::string_view format, std::string_view key, std::string_view expected,
                       std::string_view found) {
  return std::string(format) + ": \"" + std::string(key) + "\" must be " + std::string(expected) +
         ", not " + std::string(found);
}

std::unexpected<DecodeError> failAt(int line, std::string message) {
  // Returns the error ready to be passed on as a DecodeStatus.
  return std::unexpected(DecodeError{std::move(message), line});
}

}  // namespace quirel::markdown::fields
