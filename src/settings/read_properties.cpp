/*
 * Turns properties text into a map in which each value is text. naturalLines splits the input,
 * logicalLines drops comments and joins continuations, and readProperties finds the separator in
 * each joined line before unescape decodes the two halves. That order matters: an escaped
 * separator has to be still escaped when the key's end is searched. The first malformed escape
 * ends the whole read with an error naming the line.
 */
#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

#include "settings/readers.h"

// Java-style properties: "key=value", "key: value" or "key value" per
// logical line, "#" and "!" comments, backslash continuations and escapes.
namespace quirel::settings {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\f';
}

// Splits at "\n", "\r\n" or "\r".
std::vector<std::string_view> naturalLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t pos = 0;
  // A line break at the very end adds no empty last line, and "\r\n" counts as one break, which
  // keeps the line numbers right.
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end;
    if (pos < text.size() && text[pos] == '\r') {
      ++pos;
      if (pos < text.size() && text[pos] == '\n') ++pos;
    } else if (pos < text.size()) {
      ++pos;
    }
  }
  return lines;
}

// Joins natural lines ending in an odd number of backslashes with the
// next, whose leading blanks are dropped; comments and blank lines go.
// Each logical line keeps the number of its first natural line.
std::vector<std::pair<int, std::string>> logicalLines(std::string_view text) {
  std::vector<std::pair<int, std::string>> lines;
  std::string current;
  bool continuing = false;
  int number = 0, start = 0;
  for (std::string_view line : naturalLines(text)) {
    ++number;
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    // Only the start of a logical line can be a comment or be skipped as blank; after a
    // continuation, "#" is data.
    if (!continuing) {
      if (line.empty() || line.front() == '#' || line.front() == '!') continue;
      start = number;
    }
    size_t slashes = 0;
    while (slashes < line.size() && line[line.size() - 1 - slashes] == '\\') ++slashes;
    // Backslashes pair up as escapes: two at the end are a literal backslash, three are one
    // literal and a continuation.
    continuing = slashes % 2 == 1;
    current += continuing ? line.substr(0, line.size() - 1) : line;
    if (!continuing) {
      lines.emplace_back(start, std::move(current));
      current.clear();
    }
  }
  // A continuation on the last line has nothing to join, so what was gathered is still emitted.
  if (continuing) lines.emplace_back(start, std::move(current));
  return lines;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

Result<std::string> unescape(std::string_view text, int line) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\\' || i + 1 == text.size()) {
      out += c;
      continue;
    }
    char next = text[++i];
    switch (next) {
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 'f':
        out += '\f';
        break;
      case 'u': {
        unsigned code = 0;
        std::string_view digits = text.substr(i + 1, 4);
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code, 16);
        // from_chars stops at the first character that is no hex digit, so "12G4" parses but ends
        // early; the length test catches an escape cut off by the end of the text.
        if (digits.size() != 4 || ec != std::errc() || end != digits.data() + 4) {
          return fail("line " + std::to_string(line) + ": malformed \\uXXXX escape");
        }
        appendUtf8(out, code);
        i += 4;
        break;
      }
      default:
        out += next;
        break;
    }
  }
  return out;
}

}  // namespace

Result<Values> readProperties(std::string_view text) {
  Values values;
  for (const auto& [number, line] : logicalLines(text)) {
    size_t keyEnd = 0;
    while (keyEnd < line.size()) {
      char c = line[keyEnd];
      // An escaped character belongs to the key: in "a\:b=c" the key ends at "=", giving "a:b".
      if (c == '\\') {
        keyEnd += 2;
        continue;
      }
      if (c == '=' || c == ':' || isBlank(c)) break;
      ++keyEnd;
    }
    keyEnd = std::min(keyEnd, line.size());
    size_t valueStart = keyEnd;
    while (valueStart < line.size() && isBlank(line[valueStart])) ++valueStart;
    // At most one separator is consumed: "a = = b" yields the value "= b", and a key alone yields
    // empty text.
    if (valueStart < line.size() && (line[valueStart] == '=' || line[valueStart] == ':')) {
      ++valueStart;
      while (valueStart < line.size() && isBlank(line[valueStart])) ++valueStart;
    }
    auto key = unescape(std::string_view(line).substr(0, keyEnd), number);
    if (!key) return std::unexpected(key.error());
    auto value = unescape(std::string_view(line).substr(valueStart), number);
    if (!value) return std::unexpected(value.error());
    values[lowerKey(*key)] = Value::of(std::move(*value));
  }
  return values;
}

}  // namespace quirel::settings
