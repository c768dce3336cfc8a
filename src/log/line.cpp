/*
 * Builds the text of one log line: an optional timestamp, a level mark, an optional caller, the
 * message, then the fields. Single-line values follow on the same line, quoted where needed;
 * values with line breaks become indented blocks below their key. Colour is applied piece by piece
 * through the given palette, so the same code yields styled and plain text.
 */
#include "log/line.h"

#include <ctime>

#include "log/quote.h"

namespace quirel::log {

namespace {

constexpr int kRed = 204;
constexpr Style kFaint{-1, false, true};

struct Mark {
  std::string_view text;
  Style style;
};

// In the short layout Warn, Error and Fatal share "!" and differ in style alone, so without colour
// they look the same. The short marks contain no blank, which keptLine in the logger relies on to
// cut them off.
Mark markOf(Level level, bool fallback) {
  if (fallback) {
    switch (level) {
      case Level::Debug:
        return {"DEBU", {63, true, false}};
      case Level::Info:
        return {"INFO", {86, true, false}};
      case Level::Warn:
        return {"WARN", {192, true, false}};
      case Level::Error:
        return {"ERRO", {kRed, true, false}};
      case Level::Fatal:
        return {"FATA", {134, true, false}};
    }
  }
  switch (level) {
    case Level::Debug:
      return {"?", {231, false, false}};
    case Level::Info:
      return {"-", {231, false, false}};
    case Level::Warn:
      return {"!", {220, false, false}};
    case Level::Error:
      return {"!", {kRed, false, false}};
    case Level::Fatal:
      return {"!", {134, false, false}};
  }
  return {"?", {}};
}

void appendBlock(std::string& out, std::string_view value, const Style& valueStyle,
                 Palette palette) {
  // One final line break is dropped so that it does not add an empty row: "a\nb\n" gives two rows.
  // Breaks inside are kept, so "a\n\nb" gives three, the middle one empty.
  if (value.ends_with('\n')) value.remove_suffix(1);
  bool first = true;
  for (;;) {
    size_t end = value.find('\n');
    std::string_view line = value.substr(0, end);
    if (!first) out += '\n';
    first = false;
    appendStyled(out, "  \u2502 ", kFaint, palette);
    std::string escaped;
    // Escaping works on one row at a time, after the split, so the line breaks stay layout.
    appendEscaped(escaped, line, false);
    appendStyled(out, escaped, valueStyle, palette);
    if (end == std::string_view::npos) break;
    value.remove_prefix(end + 1);
  }
}

}  // namespace

std::string callerOf(const std::source_location& where) {
  std::string_view file = where.file_name();
  size_t cut = file.rfind('/');
  // "/src/cli/render.cpp" becomes "cli/render.cpp"; a path with fewer than two separators stays
  // whole. The cut > 0 test keeps cut - 1 from wrapping around when the only slash comes first.
  if (cut != std::string_view::npos && cut > 0) {
    size_t before = file.rfind('/', cut - 1);
    if (before != std::string_view::npos) file.remove_prefix(before + 1);
  }
  return std::string(file) + ":" + std::to_string(where.line());
}

std::string localTimestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // The reentrant form fills a local struct, so threads do not share localtime's static buffer.
  localtime_r(&now, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y/%m/%d %H:%M:%S", &local);
  return buffer;
}

std::string formatLine(const LineFormat& format, Level level, std::string_view message,
                       Fields fields, const std::source_location& where,
                       std::string_view timestamp) {
  const Palette palette = format.palette;
  std::string out;
  if (format.fallback) {
    out += timestamp;
    out += ' ';
  }
  Mark mark = markOf(level, format.fallback);
  appendStyled(out, mark.text, mark.style, palette);
  if (format.caller) {
    out += " ";
    std::string caller = "<";
    caller += callerOf(where);
    caller += '>';
    appendStyled(out, caller, kFaint, palette);
  }
  if (!message.empty()) {
    out += ' ';
    out += message;
  }

  // Fields without a key are skipped, so the last one printed has to be found beforehand. A block
  // in that place adds no line break of its own, because the line's final one follows.
  const Field* last = nullptr;
  for (const Field& field : fields) {
    if (!field.key.empty()) last = &field;
  }
  for (const Field& field : fields) {
    if (field.key.empty()) continue;
    const bool isErr = field.key == "err";
    Style keyStyle = kFaint;
    Style valueStyle;
    if (isErr && !format.fallback) {
      keyStyle = Style{kRed, false, false};
      valueStyle.bold = true;
    }
    const std::string& value = field.value;
    // A field "err" with value "a\nb" puts "  err=" on a new line and then one barred row each for
    // "a" and "b". A field after the block starts on a fresh line.
    if (value.find('\n') != std::string::npos) {
      out += "\n  ";
      appendStyled(out, field.key, keyStyle, palette);
      appendStyled(out, "=", kFaint, palette);
      out += '\n';
      appendBlock(out, value, valueStyle, palette);
      if (&field != last) out += '\n';
      continue;
    }
    out += ' ';
    appendStyled(out, field.key, keyStyle, palette);
    appendStyled(out, "=", kFaint, palette);
    if (value.empty()) {
      // An empty value is shown as a pair of quotes, so that "key=" does not look cut off.
      appendStyled(out, "\"\"", valueStyle, palette);
    } else if (needsQuoting(value)) {
      appendStyled(out, quote(value), valueStyle, palette);
    } else {
      appendStyled(out, value, valueStyle, palette);
    }
  }
  out += '\n';
  return out;
}

}  // namespace quirel::log
