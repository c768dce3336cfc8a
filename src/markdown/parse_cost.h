#pragma once

#include <string>
#include <string_view>

#include "common/error.h"

namespace quirel::markdown {

// The parser's time on one paragraph grows with the number of emphasis
// markers times the number of link ends in it: tens of thousands of each in
// one paragraph take it minutes to hours. Such input gets an error naming the
// paragraph instead of a program that seems to hang. Fenced and indented code
// is not counted; ordinary documents come nowhere near the limit.
Status checkParseCost(std::string_view text);

// Whether a reading of a document reports what it made of the text. A
// document is read more than once on the way to its page; only the reading
// that renders it reports, so each fault is told once.
enum class Report { Quietly, Warnings };

// Reads a Markdown file, without a byte-order mark, and checks it as above.
// Every reading of a Markdown input goes through here. A text that is not
// UTF-8 is read as Windows-1252 as a whole, the encoding such files are most
// often in, so that no character is lost; with Report::Warnings that gets a
// warning naming the file and the first line that is not UTF-8.
Result<std::string> readDocument(const std::string& path, Report report = Report::Quietly);

}  // namespace quirel::markdown
