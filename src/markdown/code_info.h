#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quirel::markdown {

// What a code block's info string asks for besides its language:
//   {.numberLines} or linenos    line numbers beside the code
//   hl_lines="2-4 7" or {2-4,7}  lines marked
//   title="main.go"              a file name above the block
struct CodeInfo {
  std::string language;  // what the highlighter is given
  bool numbered = false;
  std::vector<std::pair<int, int>> marked;  // ranges of lines, from 1, both ends included
  std::string title;
};

// An info string with none of the extras, or with one that does not read,
// is all language, as it always was.
CodeInfo readCodeInfo(std::string_view info);

bool isMarked(const CodeInfo& info, int line);

// Whether an info string asks for any of the extras.
bool hasCodeExtras(std::string_view info);

}  // namespace quirel::markdown
