/*
 * Walks text one decoded sequence at a time and spells out whatever a log line should not carry
 * raw. decode() folds malformed input into one sentinel, printable() checks a code point against a
 * range table, and appendEscape() writes what that check rejects. appendEscaped() does the walk
 * for quote(), while needsQuoting() repeats it without output and stops at the first hit.
 */
#include "log/quote.h"

#include <cstdint>
#include <cstdio>

#include "common/utf8.h"

namespace quirel::log {

namespace {

// Lies above 0x10FFFF, the last Unicode code point, so no well-formed sequence decodes to it.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes one UTF-8 sequence at text[pos]; returns kInvalid (and length 1)
// for a byte that does not start a well-formed sequence.
char32_t decode(std::string_view text, size_t pos, size_t& length) {
  const utf8::Decoded decoded = utf8::decode(text, pos);
  length = decoded.length;
  return utf8::isMalformed(decoded) ? kInvalid : decoded.codePoint;
}

struct Range {
  char32_t first;
  char32_t last;
};

// Code points that are not shown as a glyph: separators other than the ASCII
// blank, format characters, private use and non-characters. Unassigned code
// points are not tracked; they are rare in settings and paths.
constexpr Range kNotPrintable[] = {
    {0x0000, 0x001F},   {0x007F, 0x00A0},   {0x00AD, 0x00AD},    {0x0600, 0x0605},
    {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},    {0x1680, 0x1680},
    {0x180E, 0x180E},   {0x2000, 0x200F},   {0x2028, 0x202F},    {0x205F, 0x2064},
    {0x2066, 0x206F},   {0x3000, 0x3000},   {0xE000, 0xF8FF},    {0xFEFF, 0xFEFF},
    {0xFFF9, 0xFFFB},   {0xFFFE, 0xFFFF},   {0x110BD, 0x110BD},  {0x1D173, 0x1D17A},
    {0xE0001, 0xE0001}, {0xE0020, 0xE007F}, {0xF0000, 0x10FFFF},
};

bool printable(char32_t cp) {
  // The table ends at 0x10FFFF, so without this test a malformed byte would pass as printable and
  // be copied raw.
  if (cp == kInvalid) return false;
  for (const Range& r : kNotPrintable) {
    if (cp >= r.first && cp <= r.last) return false;
  }
  return true;
}

void appendHex(std::string& out, const char* prefix, uint32_t value, int digits) {
  char buffer[16];
  // The width comes from digits: value 1 with 2 digits gives "01". The longest result, \U with 8
  // digits, needs 11 bytes with its terminator.
  std::snprintf(buffer, sizeof buffer, "%s%0*x", prefix, digits, static_cast<unsigned>(value));
  out += buffer;
}

void appendEscape(std::string& out, char32_t cp, unsigned char rawByte) {
  switch (cp) {
    case '\a':
      out += "\\a";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\v':
      out += "\\v";
      return;
    default:
      break;
  }
  // Must come before the size tests, where the sentinel would end up as \Uffffffff. The byte
  // itself is shown instead, such as \xff.
  if (cp == kInvalid) {
    appendHex(out, "\\x", rawByte, 2);
  } else if (cp < 0x20 || cp == 0x7F) {
    appendHex(out, "\\x", cp, 2);
  } else if (cp < 0x10000) {
    appendHex(out, "\\u", cp, 4);
  } else {
    appendHex(out, "\\U", cp, 8);
  }
}

}  // namespace

void appendEscaped(std::string& out, std::string_view text, bool escapeQuotes) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t length = 1;
    char32_t cp = decode(text, pos, length);
    if (escapeQuotes && (cp == '"' || cp == '\\')) {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (printable(cp)) {
      out.append(text.substr(pos, length));
    } else {
      appendEscape(out, cp, static_cast<unsigned char>(text[pos]));
    }
    pos += length;
  }
}

std::string quote(std::string_view text) {
  std::string out = "\"";
  appendEscaped(out, text, true);
  out += '"';
  return out;
}

bool needsQuoting(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t length = 1;
    char32_t cp = decode(text, pos, length);
    // The blank counts as printable and needs its own test; tabs and line breaks are caught by the
    // table.
    if (cp == ' ' || !printable(cp)) return true;
    pos += length;
  }
  // An empty text ends here too.
  return false;
}

}  // namespace quirel::log
