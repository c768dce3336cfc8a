/*
 * Turns the loosely typed values of a settings file into the fields of Config, and helps report
 * keys that name no setting. decode looks each key up in the file and then in the defaults,
 * converts it to the field's type, and collects problems instead of stopping at the first. Label
 * words take a path of their own, through keys that start with a prefix. unknownKeys and
 * nearestKey work on names alone, so they can be used whether or not decoding succeeded.
 */
#include "settings/decode.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

#include "common/edit_distance.h"
#include "log/quote.h"
#include "settings/labels.h"
#include "settings/look.h"
#include "settings/paper.h"

namespace quirel::settings {

namespace {

// The names that unknownKeys accepts and nearestKey suggests. A setting read in decode has to be
// listed here too, or users who set it are told it is unknown. The order matters to nearestKey,
// which prefers the earlier of two equal matches.
constexpr std::string_view kKeys[] = {
    "show_ast",       "embed_fonts",
    "log_level",      "output_directory",
    "tmpl_path",      "js_path",
    "paged_path",     "base_style_path",
    "web_style_path", "print_style_path",
    "browser_path",   "pdf_timeout",
    "page_break",     "paper",
    "style_add",      "accent_color",
    "font_body",      "font_heading",
    "color_scheme",   "lang",
};

constexpr std::string_view kLabelsPrefix = "labels.";

std::string decimal(double d) {
  char buffer[400];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::fixed);
  if (ec != std::errc()) return std::to_string(d);
  return std::string(buffer, end);
}

// Wording for error messages only. For Other, the text already describes the value, as in "a
// list"; a null comes out as "a value".
std::string describe(const Value& value) {
  switch (value.kind) {
    case Value::Kind::Text:
      return log::quote(value.text);
    case Value::Kind::Other:
      return value.text;
    case Value::Kind::Integer:
      return std::to_string(value.integer);
    case Value::Kind::Float:
      return decimal(value.number);
    case Value::Kind::Bool:
      return value.boolean ? "true" : "false";
    default:
      return "a value";
  }
}

Result<bool> toBool(const Value& value) {
  switch (value.kind) {
    case Value::Kind::Bool:
      return value.boolean;
    case Value::Kind::Integer:
      return value.integer != 0;
    case Value::Kind::Float:
      return value.number != 0;
    // Empty text counts as false. Text that is no known literal, such as "yes", leaves the switch
    // and is refused below.
    case Value::Kind::Text: {
      if (value.text.empty()) return false;
      if (auto b = parseBoolLiteral(value.text)) return *b;
      break;
    }
    default:
      break;
  }
  return fail("cannot use " + describe(value) + " as a boolean");
}

Result<std::string> toText(const Value& value) {
  switch (value.kind) {
    case Value::Kind::Text:
      return value.text;
    case Value::Kind::Integer:
      return std::to_string(value.integer);
    case Value::Kind::Float:
      return decimal(value.number);
    // A boolean given where text is expected becomes "1" or "0", not "true" or "false".
    case Value::Kind::Bool:
      return std::string(value.boolean ? "1" : "0");
    default:
      break;
  }
  return fail("cannot use " + describe(value) + " as a text");
}

Result<double> toSeconds(const Value& value) {
  // Starts out of range, so a kind that is not handled fails the range test below without a branch
  // of its own.
  double seconds = -1;
  switch (value.kind) {
    case Value::Kind::Integer:
      seconds = static_cast<double>(value.integer);
      break;
    case Value::Kind::Float:
      seconds = value.number;
      break;
    case Value::Kind::Text: {
      const char* end = value.text.data() + value.text.size();
      auto [stop, ec] = std::from_chars(value.text.data(), end, seconds);
      // The whole text must be a number. For "60s" the parser stores 60 and stops at the "s", so
      // the value has to be put back to -1.
      if (ec != std::errc() || stop != end) seconds = -1;
      break;
    }
    default:
      break;
  }
  // NaN fails this test too.
  if (!(seconds > 0 && seconds <= 86400)) {
    return fail("cannot use " + describe(value) + " as a number of seconds above 0");
  }
  return seconds;
}

// A list of texts, or one text naming several files between commas. The
// HCL reader keeps no list's entries, so an empty list is refused rather
// than read as none.
Result<std::vector<std::string>> toFileList(const Value& value) {
  // Lists share the kind Other with further values, so the description text is what tells them
  // apart.
  if (value.kind == Value::Kind::Other && value.text == "a list") {
    if (!value.entries.empty()) return value.entries;
    return fail(
        "a list that is empty or not read here; write the files in one text, "
        "separated by commas");
  }
  // A single number or boolean passes as one file name. The error is worded again here, because
  // toText would speak of a text rather than a list of files.
  Result<std::string> text = toText(value);
  if (!text) return fail("cannot use " + describe(value) + " as a list of files");
  return splitFileList(*text);
}

// The labels table's entries, read as "labels.name" keys. An entry that
// names no word is reported as an unknown setting instead.
void decodeLabels(const Values& file, Labels& into, std::vector<std::string>& problems) {
  // The words arrive as separate "labels.name" keys, so a value under plain "labels" is not a
  // table. A null there is let through as unset.
  if (auto whole = file.find("labels");
      whole != file.end() && whole->second.kind != Value::Kind::Null) {
    problems.push_back("labels: must be a table of words by name, not " + describe(whole->second));
  }
  for (const auto& [key, value] : file) {
    if (!key.starts_with(kLabelsPrefix)) continue;
    const std::string name = key.substr(kLabelsPrefix.size());
    // Skipped without a problem, because unknownKeys returns the same key and it would be reported
    // twice.
    if (!isLabelName(name)) continue;
    if (auto text = toText(value)) {
      // Replaces a word already in the map; words the file does not mention stay as they are.
      into.insert_or_assign(name, std::move(*text));
    } else {
      problems.push_back(key + ": " + text.error().message);
    }
  }
}

bool isKnownKey(std::string_view key) {
  if (key.starts_with(kLabelsPrefix)) return isLabelName(key.substr(kLabelsPrefix.size()));
  return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

}  // namespace

// Matches these exact spellings, so "tRUE" gives nothing. An empty result means not a boolean,
// which callers must keep apart from false.
std::optional<bool> parseBoolLiteral(std::string_view text) {
  for (std::string_view t : {"1", "t", "T", "TRUE", "true", "True"}) {
    if (text == t) return true;
  }
  for (std::string_view f : {"0", "f", "F", "FALSE", "false", "False"}) {
    if (text == f) return false;
  }
  return std::nullopt;
}

// Settings are independent: one that cannot be converted adds a problem and leaves its field as
// the caller passed it in, while the others are still applied. So a failed Status does not mean
// that the config is untouched.
Status decode(const Values& file, const Values& defaults, Config& into) {
  std::vector<std::string> problems;
  // A null in the file counts as not set and gives way to the default. The pointer leads into one
  // of the two maps, and is null when neither has a value.
  auto lookup = [&](const char* key) -> const Value* {
    for (const Values* source : {&file, &defaults}) {
      auto it = source->find(key);
      if (it != source->end() && it->second.kind != Value::Kind::Null) return &it->second;
    }
    return nullptr;
  };
  auto boolean = [&](const char* key, bool& field) {
    if (const Value* v = lookup(key)) {
      if (auto b = toBool(*v)) {
        field = *b;
      } else {
        problems.push_back(std::string(key) + ": " + b.error().message);
      }
    }
  };
  auto text = [&](const char* key, std::string& field) {
    if (const Value* v = lookup(key)) {
      if (auto t = toText(*v)) {
        field = std::move(*t);
      } else {
        problems.push_back(std::string(key) + ": " + t.error().message);
      }
    }
  };
  auto seconds = [&](const char* key, double& field) {
    if (const Value* v = lookup(key)) {
      if (auto s = toSeconds(*v)) {
        field = *s;
      } else {
        problems.push_back(std::string(key) + ": " + s.error().message);
      }
    }
  };
  boolean("show_ast", into.ShowAST);
  boolean("embed_fonts", into.EmbedFonts);
  text("log_level", into.LogLevel);
  text("output_directory", into.OutputDirectory);
  text("tmpl_path", into.TemplatePath);
  text("js_path", into.JSPath);
  text("paged_path", into.PagedPath);
  text("base_style_path", into.BaseStylePath);
  text("web_style_path", into.WebStylePath);
  text("print_style_path", into.PrintStylePath);
  text("browser_path", into.BrowserPath);
  seconds("pdf_timeout", into.PdfTimeout);
  // A word from a short list, read by the same parser as the front matter's.
  auto word = [&](const char* key, auto parse, auto& field) {
    if (const Value* v = lookup(key)) {
      Result<std::string> written = toText(*v);
      // A value that is no text skips the parser and carries its own error on, so one branch below
      // reports both kinds of failure.
      auto parsed = written ? parse(*written) : std::unexpected(written.error());
      if (parsed) {
        field = std::move(*parsed);
      } else {
        problems.push_back(std::string(key) + ": " + parsed.error().message);
      }
    }
  };
  word("page_break", parsePageBreak, into.PageBreak);
  word("paper", parsePaper, into.Paper);
  word("lang", parseLang, into.Lang);
  // Reads the file alone; the defaults are not searched for labels.
  decodeLabels(file, into.Labels, problems);
  word("accent_color", parseColor, into.AccentColor);
  word("font_body", parseFontFamily, into.FontBody);
  word("font_heading", parseFontFamily, into.FontHeading);
  word("color_scheme", parseColorScheme, into.ColorScheme);
  if (const Value* v = lookup("style_add")) {
    if (auto files = toFileList(*v)) {
      // Replaces the whole list rather than adding to it.
      into.StyleAdd = std::move(*files);
    } else {
      problems.push_back("style_add: " + files.error().message);
    }
  }
  if (problems.empty()) return {};
  // One line per problem follows the count, in the order decoded. With show_ast set to "yes" and
  // pdf_timeout to 0, the message opens with "2 settings could not be decoded:" and names show_ast
  // first.
  std::string message = problems.size() == 1
                            ? std::string("1 setting could not be decoded:")
                            : std::to_string(problems.size()) + " settings could not be decoded:";
  for (const std::string& problem : problems) message += "\n* " + problem;
  return fail(std::move(message));
}

// The span views a constant array, so it stays valid for the whole run. Label keys are not in it.
std::span<const std::string_view> knownKeys() {
  return kKeys;
}

std::vector<std::string> unknownKeys(const Values& file) {
  std::vector<std::string> unknown;
  for (const auto& [key, value] : file) {
    // Plain "labels" is no known key, but decodeLabels already reports a bad value there.
    if (!isKnownKey(key) && key != "labels") unknown.push_back(key);
  }
  return unknown;
}

// Tries a shared beginning before the edit distance, and gives nothing when neither is close
// enough to be a useful hint.
std::optional<std::string> nearestKey(std::string_view key) {
  // A mistyped label is compared with label names only, and the prefix is put back so that the
  // hint can be pasted into the file.
  if (key.starts_with(kLabelsPrefix)) {
    auto name = nearestLabelName(key.substr(kLabelsPrefix.size()));
    if (name) return std::string(kLabelsPrefix) + *name;
    return std::nullopt;
  }
  std::string_view best;
  size_t bestDistance = SIZE_MAX;
  for (std::string_view known : kKeys) {
    size_t distance = editDistance(key, known);
    // Strictly less, so the first key in the list wins a tie.
    if (distance < bestDistance) {
      best = known;
      bestDistance = distance;
    }
  }
  // A shortened or lengthened key ("output_dir", "template_path") is often
  // further in edits than a typo, but shares most of its letters.
  for (std::string_view known : kKeys) {
    // "output_dir" is six edits from "output_directory", beyond its limit of three, and is found
    // only here. Keys under three letters are left out, since a single "p" would already match
    // "paged_path".
    if (key.size() >= 3 && (known.starts_with(key) || key.starts_with(known)))
      return std::string(known);
  }
  // The limit grows with the key. "papr" may differ by 2 and finds "paper" at 1; "template_path"
  // has 13 letters, so it may differ by 4, just enough for "tmpl_path".
  if (bestDistance <= std::max<size_t>(2, key.size() / 3)) return std::string(best);
  return std::nullopt;
}

}  // namespace quirel::settings
