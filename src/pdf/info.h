#pragma once

#include <string>
#include <string_view>

#include "common/error.h"

namespace quirel::pdf {

// What a PDF says about itself in its document information.
struct DocumentInfo {
  std::string title;   // UTF-8; empty: left as the PDF has it
  std::string author;  // UTF-8; empty: left as the PDF has it
};

// The PDF with an update appended that sets its title and author, the other
// entries of its document information (producer, dates) kept. The browser
// writes the title but never an author. A PDF whose last cross-reference
// section is not a classic table with a trailer cannot be updated: that is
// an error, naming what is missing.
Result<std::string> withDocumentInfo(std::string pdf, const DocumentInfo& info);

// A PDF text string for a UTF-8 text: UTF-16BE with its byte-order mark, in
// hexadecimal ("<FEFF0041>" for "A").
std::string pdfTextString(std::string_view text);

}  // namespace quirel::pdf
