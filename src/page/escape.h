#pragma once

#include <string>
#include <string_view>

#include "page/value.h"

// Escapers for the places a value can stand in a page. Each appends to out.
namespace quirel::page::escape {

// Replaces a URL whose scheme is not allowed, and anything unsafe inside a
// style element. Upper-case letters keep it apart from every heading anchor,
// which are lower-case slugs.
inline constexpr std::string_view unsafeMarker = "#Unsafe";
// Stands in for an unsafe tag or attribute name.
inline constexpr std::string_view unsafeName = "Unsafe";

// Element content, RCDATA and double- or single-quoted attribute values.
void html(std::string_view in, std::string& out);
// Unquoted attribute values: also white space, "=" and "`".
void unquotedAttribute(std::string_view in, std::string& out);

// The value itself when its scheme is http, https or mailto (in any case) or
// it has none, else unsafeMarker.
std::string_view filterUrl(std::string_view in);
// Per-cent encodes every byte that may not stand in a URL as it is; valid
// escapes and URL delimiters stay.
void normalizeUrl(std::string_view in, std::string& out);
// Per-cent encodes everything but unreserved characters, for a value in a
// query or fragment.
void queryEscape(std::string_view in, std::string& out);

// The body of a JavaScript string literal, safe in any quote kind and in an
// HTML script element.
void jsString(std::string_view in, std::string& out);
// A literal inside a JavaScript regular expression.
void jsRegexp(std::string_view in, std::string& out);
// A whole JavaScript expression: texts as double-quoted literals, booleans,
// null for missing data, arrays and objects for lists and records.
void jsValue(const Value& v, std::string& out);

// The body of a CSS string.
void cssString(std::string_view in, std::string& out);
// The value itself when it cannot leave a CSS value, else unsafeMarker.
std::string_view filterCss(std::string_view in);

}  // namespace quirel::page::escape
