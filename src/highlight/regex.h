#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quirel::highlight {

struct RegexMatch {
  int start = -1;  // -1: no match at or after the offset
  int end = -1;
  std::vector<std::u16string> captures;  // only when a group other than 0 took part
  // The search stopped at its backtracking limit; it counts as no match.
  bool gaveUp = false;
};

// A rule's pattern, compiled for UTF-16 text with Unicode properties, as the
// definitions expect. A pattern that does not compile never matches.
class Regex {
 public:
  struct Options {
    bool caseInsensitive = false;
    bool minimal = false;
    bool capture = false;
  };
  Regex(std::u16string_view pattern, Options options);
  ~Regex();
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

  // The first match that starts at `offset` or later; lookbehind sees the
  // whole line. A search that backtracks too long at one starting position
  // gives up and finds nothing on the rest of the line.
  RegexMatch search(std::u16string_view line, int offset) const;

 private:
  struct Compiled;
  std::unique_ptr<Compiled> compiled_;
};

// The text with every character but letters, digits and "_" escaped, so that
// it matches itself inside a pattern.
std::u16string escapeForPattern(std::u16string_view text);

}  // namespace quirel::highlight
