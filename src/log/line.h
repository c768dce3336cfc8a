#pragma once

#include <source_location>
#include <string>
#include <string_view>

#include "log/log.h"
#include "log/style.h"

// Assembling one log line. Pure, so that layout, quoting and styling can be
// checked without a terminal.
namespace quirel::log {

struct LineFormat {
  bool fallback = true;  // timestamp and capital level labels
  bool caller = false;   // "<folder/file:line>" after the mark
  Palette palette = Palette::None;
};

// The whole line, ending in a line break. The timestamp is used by the
// fallback layout only.
std::string formatLine(const LineFormat& format, Level level, std::string_view message,
                       Fields fields, const std::source_location& where,
                       std::string_view timestamp);

// The last two elements of the source file's path and the line: "cli/render.cpp:42".
std::string callerOf(const std::source_location& where);

// The local time as "2024/03/09 17:05:03".
std::string localTimestamp();

}  // namespace quirel::log
