#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/error.h"

// The words a page writes of its own accord: headings it adds, button
// names, the names screen readers give to its controls. Each has a name
// ("contents"), an English word, and words in a few other languages; a
// writer's `labels` table replaces any of them.
namespace quirel::settings {

struct Label {
  std::string_view name;
  std::string_view english;
};

// Word names to the writer's words. std::less<> lets a string_view look up.
using Labels = std::map<std::string, std::string, std::less<>>;

// Every word the page writes, in a fixed order.
std::span<const Label> labelNames();

bool isLabelName(std::string_view name);

// The nearest word name to a misspelt one, when one is near enough.
std::optional<std::string> nearestLabelName(std::string_view name);

// The built-in word for a language tag ("de", "de-AT", "fr-CA"), chosen
// by its first part; English for a language without a table of its own.
// `name` must be one of labelNames().
std::string_view builtinLabel(std::string_view lang, std::string_view name);

// The writer's word where the table has one, else the built-in one.
std::string_view label(std::string_view lang, const Labels& labels, std::string_view name);

// A language tag as HTML's lang takes it: subtags of 1 to 8 letters and
// digits joined by hyphens, the first of letters only ("en", "pt-BR",
// "zh-Hant-TW"). The text comes back trimmed.
Result<std::string> parseLang(std::string_view text);

}  // namespace quirel::settings
