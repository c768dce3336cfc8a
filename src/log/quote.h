#pragma once

#include <string>
#include <string_view>

// Quoting of texts for messages and log values: double quotes around the
// text, backslash escapes for quotes, backslashes and everything that is not
// printable. Printable UTF-8 stays as it is.
namespace quirel::log {

// The text in double quotes with escapes, e.g. `a "b"` -> `"a \"b\""`.
std::string quote(std::string_view text);

// Appends the text with every non-printable character escaped (\n, \x01,
// \u200b, ...). With escapeQuotes, double quotes and backslashes are
// escaped as well, as they must be inside a quoted text.
void appendEscaped(std::string& out, std::string_view text, bool escapeQuotes);

// True when a single-line value must be quoted to stay readable: it holds
// white space or a character that is not printable.
bool needsQuoting(std::string_view text);

}  // namespace quirel::log
