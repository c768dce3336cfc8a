#include "settings/decode.h"

#include <charconv>
#include <vector>

#include "log/quote.h"

namespace quirel::settings {

namespace {

std::string describe(const Value& value) {
  switch (value.kind) {
    case Value::Kind::Text:
      return log::quote(value.text);
    case Value::Kind::Other:
      return value.text;
    default:
      return "a value";
  }
}

std::string decimal(double d) {
  char buffer[400];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::fixed);
  if (ec != std::errc()) return std::to_string(d);
  return std::string(buffer, end);
}

Result<bool> toBool(const Value& value) {
  switch (value.kind) {
    case Value::Kind::Bool:
      return value.boolean;
    case Value::Kind::Integer:
      return value.integer != 0;
    case Value::Kind::Float:
      return value.number != 0;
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
    case Value::Kind::Bool:
      return std::string(value.boolean ? "1" : "0");
    default:
      break;
  }
  return fail("cannot use " + describe(value) + " as a text");
}

}  // namespace

std::optional<bool> parseBoolLiteral(std::string_view text) {
  for (std::string_view t : {"1", "t", "T", "TRUE", "true", "True"}) {
    if (text == t) return true;
  }
  for (std::string_view f : {"0", "f", "F", "FALSE", "false", "False"}) {
    if (text == f) return false;
  }
  return std::nullopt;
}

std::optional<Error> decode(const Values& file, const Values& defaults, Config& into) {
  std::vector<std::string> problems;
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
  if (problems.empty()) return std::nullopt;
  std::string message = problems.size() == 1
                            ? std::string("1 setting could not be decoded:")
                            : std::to_string(problems.size()) + " settings could not be decoded:";
  for (const std::string& problem : problems) message += "\n* " + problem;
  return Error{std::move(message)};
}

}  // namespace quirel::settings
