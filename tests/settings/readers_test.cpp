/*
 * Follows a settings file through its stages: the extension picks a format, the parser turns the
 * text into typed values by lower-case key, and decode converts these into the fields of a Config.
 * Syntax errors come from the parser, while a value of the wrong kind is found only in decode,
 * which names the key and goes on with the others. Unknown keys are no error in either stage;
 * unknownKeys and nearestKey report them separately. The last tests cover the page's language and
 * its label words, which are looked up by language and can be replaced by the writer's own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scratch_dir.h"

#include "settings/decode.h"
#include "settings/file.h"
#include "settings/labels.h"
#include "settings/values.h"

namespace quirel::settings {
namespace {

// The macro has to be a string literal, since it is joined with the next one at compile time. The
// slash at the end matters, because file names are appended directly.
const std::string kFixtures = QUIREL_SOURCE_DIR "/tests/settings/fixtures/";

TEST(Formats, ChosenByExactExtension) {
  // The comparison is case-sensitive: "yaml" has a format, "YAML" and "Json" have none.
  const std::pair<std::string, std::optional<Format>> cases[] = {
      {"yaml", Format::Yaml},
      {"yml", Format::Yaml},
      {"json", Format::Json},
      {"toml", Format::Toml},
      {"properties", Format::Properties},
      {"props", Format::Properties},
      {"prop", Format::Properties},
      {"hcl", Format::Hcl},
      {"tfvars", Format::Hcl},
      {"dotenv", Format::Dotenv},
      {"env", Format::Dotenv},
      {"ini", Format::Ini},
      {"YAML", std::nullopt},
      {"Json", std::nullopt},
      {"", std::nullopt},
      {"txt", std::nullopt},
  };
  for (const auto& [extension, want] : cases)
    EXPECT_EQ(formatForExtension(extension), want) << extension;
}

// Each fixture sets the same six settings in its own syntax, with keys in
// mixed case, and holds keys that name no setting or are nested.
TEST(Formats, EveryFormatReadsTheSameSettings) {
  for (const char* name : {"config.yaml", "config.yml", "config.json", "config.toml",
                           "config.properties", "config.hcl", "config.env", "config.ini"}) {
    SCOPED_TRACE(name);
    FileSettings read = readSettingsFile(kFixtures + name);
    ASSERT_EQ(read.outcome, FileSettings::Outcome::Read) << read.message;
    Config config;
    // Decoded without defaults into a fresh Config, so a setting that a reader dropped cannot be
    // filled in from elsewhere.
    EXPECT_TRUE(decode(read.values, {}, config));
    EXPECT_EQ(config.LogLevel, "debug");
    EXPECT_FALSE(config.EmbedFonts);
    EXPECT_EQ(config.OutputDirectory, "out");
    EXPECT_EQ(config.TemplatePath, "/srv/templates/**");
    EXPECT_EQ(config.Paper, (Paper{"A5", true}));
    EXPECT_EQ(config.PageBreak, PageBreak::None);
    EXPECT_EQ(config.Lang, "de-CH");
    // HCL blocks and dotenv lines cannot hold the labels table.
    const std::string file(name);
    if (!file.ends_with(".hcl") && !file.ends_with(".env")) {
      EXPECT_EQ(config.Labels, (Labels{{"appendix", "Anhang"}, {"contents", "Inhalt"}}));
    }
    // Label keys that the page knows must not be reported as unknown, even though the fixtures
    // also hold keys that are.
    for (const std::string& key : unknownKeys(read.values)) EXPECT_FALSE(key.starts_with("lab"));
  }
}

// Editors on some systems start a text file with a UTF-8 byte-order mark;
// read as text it would become part of the first key.
TEST(Formats, ByteOrderMarkIsNotPartOfTheFirstKey) {
  const std::filesystem::path dir = test_support::makeScratchDir("settings");
  const std::pair<const char*, const char*> cases[] = {
      {"yaml", "log_level: debug\n"},      {"json", "{\"log_level\": \"debug\"}"},
      {"toml", "log_level = \"debug\"\n"}, {"properties", "log_level=debug\n"},
      {"hcl", "log_level = \"debug\"\n"},  {"env", "LOG_LEVEL=debug\n"},
      {"ini", "log_level = debug\n"},
  };
  for (const auto& [extension, text] : cases) {
    SCOPED_TRACE(extension);
    const std::string path = (dir / (std::string("config.") + extension)).string();
    // The three bytes of the mark go in front of otherwise valid text. Binary mode keeps the bytes
    // on disk exactly as given here.
    std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF" << text;
    FileSettings read = readSettingsFile(path);
    ASSERT_EQ(read.outcome, FileSettings::Outcome::Read) << read.message;
    Config config;
    EXPECT_TRUE(decode(read.values, {}, config));
    EXPECT_EQ(config.LogLevel, "debug");
  }
  std::filesystem::remove_all(dir);
}

TEST(Formats, TypedValues) {
  // Only plain true and false, in any of YAML's usual spellings, become booleans: yes stays a
  // text, and so does the quoted 'true'. The hexadecimal 0x1f is read as 1 * 16 + 15 = 31.
  auto yaml = parseSettings(Format::Yaml,
                            "a: 12\nb: 1.5\nc: yes\nd: 'true'\ne: ~\nf: [1]\ng: 0x1f\nh: TRUE\n");
  ASSERT_TRUE(yaml) << yaml.error().message;
  EXPECT_EQ(yaml->at("a"), Value::of(12LL));
  EXPECT_EQ(yaml->at("b"), Value::of(1.5));
  EXPECT_EQ(yaml->at("c"), Value::of(std::string("yes")));
  EXPECT_EQ(yaml->at("d"), Value::of(std::string("true")));
  EXPECT_EQ(yaml->at("e"), Value::null());
  EXPECT_EQ(yaml->at("f").kind, Value::Kind::Other);
  EXPECT_EQ(yaml->at("g"), Value::of(31LL));
  EXPECT_EQ(yaml->at("h"), Value::of(true));

  // Beyond a double's range a number is text; far below it, next to zero.
  auto extremes =
      parseSettings(Format::Yaml, "big: +3e773\nsmall: 1e-400\nlong: 99999999999999999999\n");
  ASSERT_TRUE(extremes) << extremes.error().message;
  EXPECT_EQ(extremes->at("big"), Value::of(std::string("+3e773")));
  EXPECT_EQ(extremes->at("small"), Value::of(0.0));
  // Twenty nines are more than a 64-bit integer can hold (about 9.2e18), so the number is read as
  // a double, and the nearest double is 1e20.
  EXPECT_EQ(extremes->at("long"), Value::of(1e20));

  auto toml = parseSettings(Format::Toml, "d = 1979-05-27\nn = -3\n");
  ASSERT_TRUE(toml);
  // A TOML date has no matching kind among the values, so it is kept as Other and does not fail
  // the whole file.
  EXPECT_EQ(toml->at("d").kind, Value::Kind::Other);
  EXPECT_EQ(toml->at("n"), Value::of(-3LL));

  auto hcl = parseSettings(
      Format::Hcl, "n = -2.5\ns = <<EOF\nline one\n  line two\nEOF\nblock \"label\" { x = 1 }\n");
  ASSERT_TRUE(hcl) << hcl.error().message;
  EXPECT_EQ(hcl->at("n"), Value::of(-2.5));
  // The here-document keeps the indentation of its second line and the newline before the closing
  // EOF. The block after it is stored under its type name alone; its label is not part of the key.
  EXPECT_EQ(hcl->at("s"), Value::of(std::string("line one\n  line two\n")));
  EXPECT_EQ(hcl->at("block").kind, Value::Kind::Other);

  auto props = parseSettings(Format::Properties, "key\\ with\\ blank = caf\\u00e9\\tx\r\nempty\n");
  ASSERT_TRUE(props);
  EXPECT_EQ(props->at("key with blank"), Value::of(std::string("caf\xc3\xa9\tx")));
  EXPECT_EQ(props->at("empty"), Value::of(std::string()));

  auto env =
      parseSettings(Format::Dotenv, "A=\"two\nlines \\\"q\\\"\"\nB=plain value # note\nC=a#b\n");
  ASSERT_TRUE(env) << env.error().message;
  EXPECT_EQ(env->at("a"), Value::of(std::string("two\nlines \"q\"")));
  EXPECT_EQ(env->at("b"), Value::of(std::string("plain value")));
  EXPECT_EQ(env->at("c"), Value::of(std::string("a#b")));
}

TEST(Formats, SyntaxErrorsAreReported) {
  // Some rows are valid in their own syntax and still refused: a YAML or JSON file whose top level
  // is a list has no keys, and the HCL reference var.x has no value here. The rows ending in "<"
  // and "<x" stop in the middle of a here-document's opening.
  const std::pair<Format, std::string> cases[] = {
      {Format::Yaml, "a: [1, 2\n"},
      {Format::Yaml, "- just\n- a list\n"},
      {Format::Json, "{\"a\": }"},
      {Format::Json, "[1]"},
      {Format::Toml, "a = \n"},
      {Format::Ini, "log_level = debug\nnot a pair\n"},
      {Format::Properties, "a = \\u12\n"},
      {Format::Dotenv, "JUST_A_WORD\n"},
      {Format::Dotenv, "A=\"open\n"},
      {Format::Hcl, "a = \"open\n"},
      {Format::Hcl, "a = [1, 2\n"},
      {Format::Hcl, "a b c\n"},
      {Format::Hcl, "a = var.x\n"},
      {Format::Hcl, "a = <"},
      {Format::Hcl, "a = <x\n"},
  };
  for (const auto& [format, text] : cases) {
    auto result = parseSettings(format, text);
    EXPECT_FALSE(result) << text;
    // EXPECT_FALSE does not leave the test, and a successful result has no error to read.
    if (!result) {
      EXPECT_FALSE(result.error().message.empty());
    }
  }
}

TEST(Formats, YamlNestedTooDeeplyIsNamedAsSuch) {
  // The 2000 brackets are never closed, so this would be a syntax error in any case. The test
  // wants the depth named as the cause.
  auto result = parseSettings(Format::Yaml, "log_level: " + std::string(2000, '[') + "\n");
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().message.find("nested too deeply"), std::string::npos)
      << result.error().message;
}

TEST(File, OutcomesAndMessages) {
  FileSettings missing = readSettingsFile(kFixtures + "absent.yaml");
  EXPECT_EQ(missing.outcome, FileSettings::Outcome::NotFound);
  // A missing folder counts as a missing file, not as a failure to read.
  EXPECT_EQ(readSettingsFile(kFixtures + "no/such/folder/config.json").outcome,
            FileSettings::Outcome::NotFound);

  FileSettings upper = readSettingsFile(kFixtures + "config.YAML");
  EXPECT_EQ(upper.outcome, FileSettings::Outcome::Failed);
  EXPECT_EQ(upper.message, "Unsupported Config Type \"YAML\": " + kFixtures + "config.YAML");
  EXPECT_EQ(readSettingsFile(kFixtures + "config").message,
            "Unsupported Config Type \"\": " + kFixtures + "config");
  // The dot belongs to the folder's name, so the file has no extension and .yaml must not be taken
  // for one.
  EXPECT_EQ(readSettingsFile("dir.yaml/config").message,
            "Unsupported Config Type \"\": dir.yaml/config");

  // Cuts the final slash and appends ".d/x.json", which gives a path in the folder fixtures.d. The
  // extension is a supported one, so the answer depends on the file alone.
  FileSettings folder = readSettingsFile(kFixtures.substr(0, kFixtures.size() - 1) + ".d/x.json");
  EXPECT_EQ(folder.outcome, FileSettings::Outcome::NotFound);
}

TEST(Decode, UnknownKeysAndTheirNearestKnownKey) {
  Values file{{"embed_font", Value::of(true)},
              {"log_level", Value::of(std::string("warn"))},
              {"output_dir", Value::of(std::string("x"))},
              {"template_path", Value::of(std::string("x"))},
              {"colour", Value::of(std::string("x"))}};
  // The known key log_level is left out, and the rest comes back in alphabetical order.
  EXPECT_EQ(unknownKeys(file),
            (std::vector<std::string>{"colour", "embed_font", "output_dir", "template_path"}));
  // A suggestion needs a close match: output_dir still leads to output_directory, but colour and
  // theme are too far from every known key and get none.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"embed_font", "embed_fonts"},  {"loglevel", "log_level"}, {"output_dir", "output_directory"},
      {"template_path", "tmpl_path"}, {"jspath", "js_path"},     {"colour", std::nullopt},
      {"theme", std::nullopt},
  };
  for (const auto& [key, nearest] : cases) EXPECT_EQ(nearestKey(key), nearest) << key;
}

TEST(Decode, LenientConversions) {
  struct Case {
    Value value;
    std::optional<bool> asBool;         // nullopt: a decoding error
    std::optional<std::string> asText;  // nullopt: a decoding error
  };
  // Each value is read both as a boolean and as a text. Numbers are true unless they are 0,
  // booleans turn into the texts "1" and "0", and 1e21 is written out without an exponent. Texts
  // such as "T" and "False" are read as booleans, while "yes" is not.
  const Case cases[] = {
      {Value::of(true), true, "1"},
      {Value::of(false), false, "0"},
      {Value::of(0LL), false, "0"},
      {Value::of(-7LL), true, "-7"},
      {Value::of(0.25), true, "0.25"},
      {Value::of(1e21), true, "1000000000000000000000"},
      {Value::of(std::string("")), false, ""},
      {Value::of(std::string("T")), true, "T"},
      {Value::of(std::string("False")), false, "False"},
      {Value::of(std::string("yes")), std::nullopt, "yes"},
      {Value::of(std::string("maybe")), std::nullopt, "maybe"},
      {Value::other("a list"), std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.text + "/" + std::to_string(c.value.integer));
    Config config;
    config.ShowAST = true;  // a failing field keeps what it held
    config.LogLevel = "kept";
    Status decoded = decode({{"show_ast", c.value}, {"log_level", c.value}}, {}, config);
    EXPECT_EQ(config.ShowAST, c.asBool.value_or(true));
    EXPECT_EQ(config.LogLevel, c.asText.value_or("kept"));
    // The result is a success only if both fields were converted. With "yes" the boolean fails,
    // yet log_level is still set to "yes": one bad key does not hold back the others.
    EXPECT_EQ(decoded.has_value(), c.asBool && c.asText);
  }
}

TEST(Decode, FileOverDefaultsAndErrorNamesEachKey) {
  Values defaults = {{"embed_fonts", Value::of(true)},
                     {"js_path", Value::of(std::string("/d.js"))}};
  Config config;
  // Four outcomes in one call: embed_fonts and print_style_path fail, web_style_path is taken from
  // the file, and js_path is null, which counts as not set and lets the default through.
  Status decoded = decode({{"embed_fonts", Value::of(std::string("maybe"))},
                           {"print_style_path", Value::other("a mapping")},
                           {"web_style_path", Value::of(std::string("w.css"))},
                           {"js_path", Value::null()}},
                          defaults, config);
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error().message,
            "2 settings could not be decoded:\n"
            "* embed_fonts: cannot use \"maybe\" as a boolean\n"
            "* print_style_path: cannot use a mapping as a text");
  // A value that fails does not bring the default true back; the field keeps the false of a fresh
  // Config.
  EXPECT_FALSE(config.EmbedFonts);
  EXPECT_EQ(config.WebStylePath, "w.css");
  EXPECT_EQ(config.JSPath, "/d.js");
}

TEST(Decode, TimeoutIsAPositiveNumberOfSeconds) {
  struct Case {
    Value value;
    std::optional<double> seconds;  // nullopt: a decoding error
  };
  // Numbers written as texts are accepted, but the whole text has to be a number, so "60s" fails.
  // So does "nan", which is not above 0. A boolean is refused here, although a text field would
  // take it as "1".
  const Case cases[] = {
      {Value::of(5LL), 5},
      {Value::of(0.5), 0.5},
      {Value::of(std::string("90")), 90},
      {Value::of(std::string("1.5")), 1.5},
      {Value::of(0LL), std::nullopt},
      {Value::of(-3LL), std::nullopt},
      {Value::of(std::string("60s")), std::nullopt},
      {Value::of(std::string("nan")), std::nullopt},
      {Value::of(true), std::nullopt},
      {Value::other("a list"), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.text + "/" + std::to_string(c.value.integer));
    Config config;
    Status decoded = decode({{"pdf_timeout", c.value}}, {{"pdf_timeout", Value::of(60LL)}}, config);
    // A refused value leaves 60 seconds in the field, so an unusable timeout never becomes 0 or a
    // negative one.
    EXPECT_EQ(config.PdfTimeout, c.seconds.value_or(60));
    EXPECT_EQ(decoded.has_value(), c.seconds.has_value());
  }
  Config config;
  Status decoded = decode({{"pdf_timeout", Value::of(-3LL)}}, {}, config);
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error().message,
            "1 setting could not be decoded:\n"
            "* pdf_timeout: cannot use -3 as a number of seconds above 0");
}

// The words of page_break and paper, as the settings file and the front
// matter write them; nullopt: refused, the field keeps what it held.
TEST(Decode, PageBreakAndPaperAreWordsFromAShortList) {
  struct Case {
    const char* key;
    Value value;
    std::optional<std::string> read;  // page_break's name or paper's CSS size
  };
  // Words are matched in any case and given back in their fixed spelling, so "a5" gives A5. The
  // paper's size and direction may come in either order, separated by blanks or tabs, and each may
  // occur once. A direction alone means A4, and portrait is left out of the CSS size. An empty
  // text is accepted for page_break but not for paper.
  const Case cases[] = {
      {"page_break", Value::of(std::string("h1")), "h1"},
      {"page_break", Value::of(std::string("H2")), "h2"},
      {"page_break", Value::of(std::string("None")), "none"},
      {"page_break", Value::of(std::string("")), ""},
      {"page_break", Value::of(std::string("h3")), std::nullopt},
      {"page_break", Value::of(std::string("h1 h2")), std::nullopt},
      {"page_break", Value::of(2LL), std::nullopt},
      {"page_break", Value::other("a list"), std::nullopt},
      {"paper", Value::of(std::string("letter")), "letter"},
      {"paper", Value::of(std::string("a5")), "A5"},
      {"paper", Value::of(std::string("  A4\tlandscape ")), "A4 landscape"},
      {"paper", Value::of(std::string("landscape")), "A4 landscape"},
      {"paper", Value::of(std::string("portrait Letter")), "letter"},
      {"paper", Value::of(std::string("A3")), std::nullopt},
      {"paper", Value::of(std::string("A4 A5")), std::nullopt},
      {"paper", Value::of(std::string("landscape landscape")), std::nullopt},
      {"paper", Value::of(std::string("A4-landscape")), std::nullopt},
      {"paper", Value::of(std::string("")), std::nullopt},
      {"paper", Value::of(4LL), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value.text);
    Config config;
    config.PageBreak = PageBreak::H1;
    // Letter in landscape is what the refused rows must still hold. It also shows that an accepted
    // value replaces the whole field: "a5" gives A5 without landscape, not the old direction with
    // a new size.
    config.Paper = Paper{"letter", true};
    Status decoded = decode({{c.key, c.value}}, {}, config);
    EXPECT_EQ(decoded.has_value(), c.read.has_value());
    // The key is a plain character pointer, so it is made a string first; otherwise == would
    // compare addresses and not texts.
    const std::string read = std::string(c.key) == "paper"
                                 ? cssPageSize(config.Paper)
                                 : std::string(pageBreakName(config.PageBreak));
    EXPECT_EQ(read, c.read.value_or(std::string(c.key) == "paper" ? "letter landscape" : "h1"));
  }
  Config config;
  Status decoded = decode(
      {{"page_break", Value::of(std::string("h3"))}, {"paper", Value::of(std::string("A3"))}}, {},
      config);
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error().message,
            "2 settings could not be decoded:\n"
            "* page_break: cannot use \"h3\" as a page break; use h1, h2 or none\n"
            "* paper: cannot use \"A3\" as a paper; use A4, letter or A5, optionally followed "
            "by landscape");
}

}  // namespace
}  // namespace quirel::settings

namespace quirel::settings {
namespace {

// lang is a language tag; labels are words by name, each name one the
// page writes.
TEST(Decode, LangAndLabels) {
  struct Case {
    Values file;
    std::string lang;  // what config.Lang holds afterwards
    Labels labels;
    std::string problem;  // empty: decoded
  };
  // No defaults are passed, so "en" in a row is what a fresh Config holds and what a refused tag
  // leaves there. Refused are a tag that begins with a digit, one that ends in a hyphen, one with
  // an overlong first part and one with a quotation mark. A misspelt label name such as
  // labels.contnts is skipped without an error, while a bad value under a known name is one.
  const Case cases[] = {
      {{{"lang", Value::of(std::string(" pt-BR "))}}, "pt-BR", {}, ""},
      {{{"lang", Value::of(std::string("zh-Hant-TW"))}}, "zh-Hant-TW", {}, ""},
      {{{"lang", Value::of(std::string("en\" onload=\"x"))}},
       "en",
       {},
       "lang: cannot use \"en\\\" onload=\\\"x\" as a language; use a tag such as en, de or pt-BR"},
      {{{"lang", Value::of(std::string("1de"))}}, "en", {}, "lang: cannot use"},
      {{{"lang", Value::of(std::string("de-"))}}, "en", {}, "lang: cannot use"},
      {{{"lang", Value::of(std::string("deutschland"))}}, "en", {}, "lang: cannot use"},
      {{{"labels.contents", Value::of(std::string("Inhalt"))},
        {"labels.contnts", Value::of(std::string("x"))}},
       "en",
       {{"contents", "Inhalt"}},
       ""},
      {{{"labels.done", Value::of(7LL)}}, "en", {{"done", "7"}}, ""},
      {{{"labels.done", Value::other("a list")}}, "en", {}, "labels.done: cannot use a list"},
      {{{"labels", Value::of(std::string("Inhalt"))}},
       "en",
       {},
       "labels: must be a table of words by name, not \"Inhalt\""},
  };
  for (const Case& c : cases) {
    // Reads the first key without a check, so every row needs at least one entry in file.
    SCOPED_TRACE(c.file.begin()->first);
    Config config;
    Status decoded = decode(c.file, {}, config);
    EXPECT_EQ(config.Lang, c.lang);
    EXPECT_EQ(config.Labels, c.labels);
    if (c.problem.empty()) {
      EXPECT_TRUE(decoded) << decoded.error().message;
    } else {
      ASSERT_FALSE(decoded);
      // Looks for a part of the message, so a row may give just its beginning and need not repeat
      // the count line above it.
      EXPECT_NE(decoded.error().message.find(c.problem), std::string::npos)
          << decoded.error().message;
    }
  }
  Values misspelt{{"labels.contnts", Value::of(std::string("x"))},
                  {"labels.colour", Value::of(std::string("x"))},
                  {"labels.done", Value::of(std::string("x"))}};
  // Label names are checked like other keys: labels.done is known and left out. The suggestion for
  // a misspelt one is given with its table name in front.
  EXPECT_EQ(unknownKeys(misspelt), (std::vector<std::string>{"labels.colour", "labels.contnts"}));
  EXPECT_EQ(nearestKey("labels.contnts"), "labels.contents");
  EXPECT_EQ(nearestKey("labels.colour"), std::nullopt);
}

// The words come from the language's table, by its first subtag, then
// from the writer's table.
TEST(Labels, BuiltInWordsByLanguageAndTheWritersOwn) {
  const Labels own{{"appendix", "Fussnoten"}};
  // "DE-at" is cut to its first subtag and matched in any case, which gives the German table.
  // "deu" is compared as a whole and does not match "de", so it falls back to English, as "nl"
  // does, which has no table. The writer's appendix wins over the German word.
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"en", "contents", "Contents"},  {"de", "contents", "Inhalt"},
      {"DE-at", "contents", "Inhalt"}, {"fr-CA", "to_do", "à faire"},
      {"es", "sections", "Secciones"}, {"nl", "contents", "Contents"},
      {"deu", "contents", "Contents"}, {"de", "appendix", "Fussnoten"},
  };
  for (const auto& [lang, name, word] : cases) {
    EXPECT_EQ(label(lang, own, name), word) << lang << " " << name;
  }
  // Goes through all label names, so a name added without a German, Spanish or French word fails
  // here and does not silently turn up in English on the page.
  for (const Label& known : labelNames()) {
    for (std::string_view lang : {"de", "es", "fr"}) {
      EXPECT_FALSE(builtinLabel(lang, known.name).empty()) << lang << " " << known.name;
    }
  }
}

}  // namespace
}  // namespace quirel::settings
