#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/ascii.h"
#include "markdown/frontmatter.h"
#include "markdown/frontmatter_decode.h"

// What the three front matter decoders share: the fields they fill, how a
// key names one, and how they report a value of the wrong shape.
namespace quirel::markdown::fields {

enum class Field {
  Author,
  Date,
  Description,
  Location,
  Title,
  CollectionTitle,
  PageBreak,
  Paper,
  Lang,
  Labels,
  ColorScheme,
  StyleAdd,
  Sections
};

// The field for a YAML key as written ("collection_title").
std::optional<Field> yamlField(std::string_view key);

// The field for a key that matches a field's name in any letter case.
std::optional<Field> namedField(std::string_view key);

// The record's text for a field; nullptr for the structured ones.
std::string* textField(FrontMatter& record, Field field);

// "yaml: \"sections\" must be a list, not a text".
std::string wrongShape(std::string_view format, std::string_view key, std::string_view expected,
                       std::string_view found);

std::unexpected<DecodeError> failAt(int line, std::string message);

// Keeps the first problem; decoding goes on so the rest of the record fills.
struct Problems {
  std::optional<DecodeError> first;
  void add(int line, std::string message) {
    if (!first) first = DecodeError{std::move(message), line};
  }
  DecodeStatus status() const {
    if (first) return std::unexpected(*first);
    return {};
  }
};

}  // namespace quirel::markdown::fields
