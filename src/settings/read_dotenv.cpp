/*
 * Walks the text line by line and fills a table of text values, stopping at the first malformed
 * line. pos marks the start of the current line and next the place to go on from; a double-quoted
 * value moves next past the lines it covers. Values are stored as text even when they look like
 * numbers or booleans.
 */
#include "settings/readers.h"

// dotenv files: "KEY=value" lines, optionally "export KEY=value", "#"
// comments; values plain (an inline " #" comment ends them), in single
// quotes (literal) or in double quotes (escapes, may span lines).
namespace quirel::settings {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// Taking \r as a blank lets files with CRLF line ends read like the others.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (isBlank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (isBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string lineError(int line, std::string_view what) {
  return "line " + std::to_string(line) + ": " + std::string(what);
}

}  // namespace

Result<Values> readDotenv(std::string_view text) {
  Values values;
  size_t pos = 0;
  int line = 0;
  while (pos < text.size()) {
    ++line;
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view current = trim(text.substr(pos, end - pos));
    // On a last line without a line break this is one past the size, which still ends the loop.
    size_t next = end + 1;
    if (current.empty() || current.front() == '#') {
      pos = next;
      continue;
    }
    if (current.starts_with("export ")) current = trim(current.substr(7));
    size_t equals = current.find('=');
    if (equals == std::string_view::npos) return fail(lineError(line, "expected KEY=value"));
    std::string_view key = trim(current.substr(0, equals));
    if (key.empty()) return fail(lineError(line, "missing key before \"=\""));
    std::string_view rest = trim(current.substr(equals + 1));
    std::string value;
    if (!rest.empty() && rest.front() == '\'') {
      size_t close = rest.find('\'', 1);
      if (close == std::string_view::npos) return fail(lineError(line, "unterminated ' quote"));
      value = rest.substr(1, close - 1);
    } else if (!rest.empty() && rest.front() == '"') {
      // A double-quoted value may run over several lines: scan the file.
      size_t at = pos + static_cast<size_t>(rest.data() - text.substr(pos).data()) + 1;
      bool closed = false;
      // Runs over text because rest stops at the end of the first line; at is already past the
      // opening quote.
      for (; at < text.size(); ++at) {
        char c = text[at];
        if (c == '\n') ++line;
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\' && at + 1 < text.size()) {
          char e = text[++at];
          // Other escapes give the character itself, so \" is a quote that does not close the
          // value.
          value += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
          continue;
        }
        value += c;
      }
      if (!closed) return fail(lineError(line, "unterminated \" quote"));
      next = text.find('\n', at);
      next = next == std::string_view::npos ? text.size() : next + 1;
    } else {
      // The "#" needs a space before it: "a#b" stays whole, "a #b" gives "a".
      size_t comment = rest.find(" #");
      value = trim(rest.substr(0, comment));
    }
    // A key given twice keeps its last value.
    values[lowerKey(key)] = Value::of(std::move(value));
    pos = next;
  }
  return values;
}

}  // namespace quirel::settings
