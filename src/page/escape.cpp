/*
 * Rewrites values so that they stay plain data in HTML, URLs, JavaScript or CSS. Most functions
 * append to out, byte by byte, and leave what it already holds alone. The two filters, filterUrl
 * and filterCss, work differently: they return the whole input untouched or the fixed unsafeMarker
 * instead. A filter judges and an escaper rewrites, so the two can be chained, filterUrl first and
 * normalizeUrl on its result. Nothing is remembered between calls.
 */
#include "page/escape.h"

#include <cctype>

#include "common/ascii.h"

namespace quirel::page::escape {
namespace {

constexpr char hexDigits[] = "0123456789abcdef";

// std::isalnum may accept bytes above 0x7f in some locales; the bound leaves the bytes of UTF-8
// sequences to each caller's own rule.
bool isAsciiAlnum(unsigned char c) {
  return std::isalnum(c) != 0 && c < 0x80;
}

bool isHex(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

void percent(unsigned char c, std::string& out) {
  out += '%';
  out += hexDigits[c >> 4];
  out += hexDigits[c & 15];
}

void unicodeEscape(unsigned code, std::string& out) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += hexDigits[(code >> shift) & 15];
}

// Returns whether it wrote a replacement. On false, out is unchanged and the caller must write the
// byte itself.
bool htmlSpecial(char c, std::string& out) {
  switch (c) {
    case '&':
      out += "&amp;";
      return true;
    case '<':
      out += "&lt;";
      return true;
    case '>':
      out += "&gt;";
      return true;
    case '"':
      out += "&#34;";
      return true;
    case '\'':
      out += "&#39;";
      return true;
    case '+':
      out += "&#43;";
      return true;
    case '\0':
      // These are the UTF-8 bytes of U+FFFD, the replacement character.
      out += "\xEF\xBF\xBD";
      return true;
    default:
      return false;
  }
}

}  // namespace

void html(std::string_view in, std::string& out) {
  out.reserve(out.size() + in.size());
  for (char c : in)
    if (!htmlSpecial(c, out)) out += c;
}

void unquotedAttribute(std::string_view in, std::string& out) {
  for (char c : in) {
    if (htmlSpecial(c, out)) continue;
    switch (c) {
      case '\t':
        out += "&#9;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\v':
        out += "&#11;";
        break;
      case '\f':
        out += "&#12;";
        break;
      case '\r':
        out += "&#13;";
        break;
      case ' ':
        out += "&#32;";
        break;
      case '=':
        out += "&#61;";
        break;
      case '`':
        out += "&#96;";
        break;
      default:
        out += c;
    }
  }
}

std::string_view filterUrl(std::string_view in) {
  auto colon = in.find(':');
  if (colon == std::string_view::npos) return in;
  auto scheme = in.substr(0, colon);
  // A "/" before the first colon puts the colon in a path, as in "a/b:c", so there is no scheme to
  // judge.
  if (scheme.find('/') != std::string_view::npos) return in;
  const std::string lower = asciiLowered(scheme);
  if (lower == "http" || lower == "https" || lower == "mailto") return in;
  return unsafeMarker;
}

void normalizeUrl(std::string_view in, std::string& out) {
  // Quotes, parentheses, backslashes and spaces are not in this list, so they come out encoded:
  // "'" gives %27.
  constexpr std::string_view kept = "-._~!#$&*+,/:;=?@[]";
  for (std::size_t i = 0; i < in.size(); ++i) {
    auto c = static_cast<unsigned char>(in[i]);
    if (isAsciiAlnum(c) || kept.find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else if (c == '%' && i + 2 < in.size() && isHex(in[i + 1]) && isHex(in[i + 2])) {
      out += '%';
    } else {
      percent(c, out);
    }
  }
}

void queryEscape(std::string_view in, std::string& out) {
  for (char ch : in) {
    auto c = static_cast<unsigned char>(ch);
    // Unlike in normalizeUrl, delimiters and "%" are encoded, so "a&b" becomes "a%26b" and can't
    // begin another parameter.
    if (isAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
      out += ch;
    else
      percent(c, out);
  }
}

void jsString(std::string_view in, std::string& out) {
  for (std::size_t i = 0; i < in.size(); ++i) {
    auto c = static_cast<unsigned char>(in[i]);
    switch (c) {
      case '\\':
        out += "\\\\";
        continue;
      case '"':
      case '\'':
      case '`':
      case '<':
      case '>':
      case '&':
      case '+':
      case '/':
        // The escape holds neither a quote nor "<", so it can end neither the literal nor a script
        // element around it.
        unicodeEscape(c, out);
        continue;
      default:
        break;
    }
    if (c < 0x20 || c == 0x7f) {
      unicodeEscape(c, out);
    } else if (c == 0xE2 && i + 2 < in.size() && static_cast<unsigned char>(in[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(in[i + 2]) == 0xA8 ||
                static_cast<unsigned char>(in[i + 2]) == 0xA9)) {
      // U+2028 and U+2029 end a line in older JavaScript.
      unicodeEscape(static_cast<unsigned char>(in[i + 2]) == 0xA8 ? 0x2028 : 0x2029, out);
      // Two of the three UTF-8 bytes are skipped here, the other by the loop's own step.
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
}

void jsRegexp(std::string_view in, std::string& out) {
  for (char ch : in) {
    auto c = static_cast<unsigned char>(ch);
    if (isAsciiAlnum(c) || c >= 0x80)
      out += ch;
    else
      unicodeEscape(c, out);
  }
}

void jsValue(const Value& v, std::string& out) {
  switch (v.kind) {
    case ValueKind::missing:
      out += "null";
      return;
    case ValueKind::boolean:
      out += v.truth ? "true" : "false";
      return;
    case ValueKind::list:
      out += '[';
      for (std::size_t i = 0; i < v.members.size(); ++i) {
        if (i > 0) out += ',';
        jsValue(v.members[i], out);  // data nests only as deep as the page record
      }
      out += ']';
      return;
    case ValueKind::record:
      out += '{';
      for (std::size_t i = 0; i < v.members.size(); ++i) {
        if (i > 0) out += ',';
        out += '"';
        // names runs parallel to members and needs an entry for each of them.
        jsString(v.names[i], out);
        out += "\":";
        jsValue(v.members[i], out);
      }
      out += '}';
      return;
    default:
      // Every kind not handled above is written as quoted text, script text included.
      out += '"';
      jsString(v.text, out);
      out += '"';
  }
}

void cssString(std::string_view in, std::string& out) {
  constexpr std::string_view special = "\"&'()+/:;<>\\{}\t\n\f\r";
  for (char ch : in) {
    auto c = static_cast<unsigned char>(ch);
    if (c == 0 || special.find(ch) != std::string_view::npos) {
      out += '\\';
      // Codes below 16 take one digit: a newline gives "\a " and a double quote, 0x22, gives "\22
      // ".
      if (c >= 16) out += hexDigits[c >> 4];
      out += hexDigits[c & 15];
      // The space ends the escape, so a following hex digit stays a character.
      out += ' ';
    } else {
      out += ch;
    }
  }
}

std::string_view filterCss(std::string_view in) {
  for (char ch : in) {
    auto c = static_cast<unsigned char>(ch);
    // This lists what may pass. Quotes, parentheses, colons, semicolons, slashes and backslashes
    // are absent, so a value can't open a string, function, comment or escape, nor end its
    // declaration. One other byte rejects the whole value.
    bool safe = isAsciiAlnum(c) || c >= 0x80 || c == ' ' || c == '#' || c == '%' || c == ',' ||
                c == '-' || c == '.' || c == '_' || c == '!';
    if (!safe) return unsafeMarker;
  }
  return in;
}

}  // namespace quirel::page::escape
