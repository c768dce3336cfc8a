/*
 * Covers the settings that shape the look of the page: colours, font families and the list of
 * added style files. The first test calls the two text checks directly, the second passes
 * ready-made values through decode, and the third starts from file text in parseSettings, so
 * together they follow a setting from its syntax to its field.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "settings/config.h"
#include "settings/decode.h"
#include "settings/look.h"
#include "settings/values.h"

namespace quirel::settings {
namespace {

// Each value as the page gets it; nullopt: refused, so that nothing from a
// settings file can end the CSS rule it is written into.
TEST(Look, ColoursAndFontFamiliesAreCheckedAndWrittenAsCss) {
  struct Case {
    std::string_view written;
    std::optional<std::string> color;
    std::optional<std::string> family;
  };
  // Hex colours pass with 3, 6 or 8 digits and keep their case; "#2a6f9" has 5 and is refused. A
  // single word such as Georgia passes as a colour too, because words are not compared with a list
  // of colour names. Families are written in double quotes, except generic ones such as serif. A
  // blank text is accepted and gives an empty result, which is different from a refusal.
  const Case cases[] = {
      {"#2a6f97", "#2a6f97", std::nullopt},
      {" #ABC ", "#ABC", std::nullopt},
      {"#2a6f9780", "#2a6f9780", std::nullopt},
      {"#2a6f9", std::nullopt, std::nullopt},
      {"#ggg", std::nullopt, std::nullopt},
      {"rgb(42 111 151 / 50%)", "rgb(42 111 151 / 50%)", std::nullopt},
      {"oklch(0.5 0.1 250)", "oklch(0.5 0.1 250)", std::nullopt},
      {"rgb(1,2,3);}body{x:y", std::nullopt, std::nullopt},
      {"url(x)", std::nullopt, std::nullopt},
      {"teal", "teal", "\"teal\""},
      {"Georgia", "Georgia", "\"Georgia\""},
      {"Open Sans", std::nullopt, "\"Open Sans\""},
      {"'Crimson Pro'", std::nullopt, "\"Crimson Pro\""},
      {"\"Noto Serif CJK\"", std::nullopt, "\"Noto Serif CJK\""},
      {"serif", "serif", "serif"},
      {"system-ui", std::nullopt, "system-ui"},
      {"Georgia\", serif", std::nullopt, std::nullopt},
      {"A;}", std::nullopt, std::nullopt},
      {" ", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    auto color = parseColor(c.written);
    EXPECT_EQ(color ? std::optional(*color) : std::nullopt, c.color);
    auto family = parseFontFamily(c.written);
    EXPECT_EQ(family ? std::optional(*family) : std::nullopt, c.family);
  }
}

TEST(Look, StyleAddIsAListOrATextOfFilesBetweenCommas) {
  struct Case {
    Value value;
    std::optional<std::vector<std::string>> files;
  };
  // A text is split at commas, blanks around each piece are cut and empty pieces dropped, so "
  // a.css , dir/b.css,," gives two files. An entry of a real list keeps its inner blank.
  const Case cases[] = {
      {Value::of(std::string("a.css")), std::vector<std::string>{"a.css"}},
      {Value::of(std::string(" a.css , dir/b.css,,")),
       std::vector<std::string>{"a.css", "dir/b.css"}},
      {Value::of(std::string("")), std::vector<std::string>{}},
      {Value::list({"a.css", "b c.css"}), std::vector<std::string>{"a.css", "b c.css"}},
      {Value::other("a list"), std::nullopt},  // empty, or an HCL list
      {Value::other("a list of lists or mappings"), std::nullopt},
      {Value::other("a mapping"), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.text);
    Config config;
    // Tells a refused value from an empty one: a refusal leaves kept.css in place, while the empty
    // text replaces it with an empty list.
    config.StyleAdd = {"kept.css"};
    Status decoded = decode({{"style_add", c.value}}, {}, config);
    EXPECT_EQ(decoded.has_value(), c.files.has_value());
    EXPECT_EQ(config.StyleAdd, c.files.value_or(std::vector<std::string>{"kept.css"}));
  }
}

TEST(Look, ListsOfTextsAreReadFromEveryFormatThatHasThem) {
  struct Case {
    Format format;
    std::string_view text;
  };
  const Case cases[] = {
      {Format::Yaml, "style_add:\n  - a.css\n  - b.css\n"},
      {Format::Json, "{\"style_add\": [\"a.css\", \"b.css\"]}"},
      {Format::Toml, "style_add = [\"a.css\", \"b.css\"]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto values = parseSettings(c.format, c.text);
    ASSERT_TRUE(values) << values.error().message;
    EXPECT_EQ(values->at("style_add"), Value::list({"a.css", "b.css"}));
  }
  // A list inside a list is no syntax error. The value is still stored under its key, but without
  // entries.
  auto nested = parseSettings(Format::Yaml, "style_add:\n  - [a.css]\n");
  ASSERT_TRUE(nested);
  EXPECT_EQ(nested->at("style_add").entries, std::vector<std::string>{});
}

}  // namespace
}  // namespace quirel::settings
