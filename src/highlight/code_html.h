#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quirel::highlight {

// A run of code text and the compacted style it is shown in; an empty style
// is the normal text and gets no element of its own.
struct StyledText {
  std::string_view text;
  std::string_view style;
};

struct MergedRun {
  std::string text;
  std::string_view style;
};

// Joins neighbours of the same style while the joined text is still under
// 8192 bytes, and drops empty runs, so that long stretches of one kind stay
// in elements of a bounded size.
std::vector<MergedRun> mergeRuns(std::span<const StyledText> runs);

// The markup of one code block, runs merged first: a pre and code element
// around one flex line element per line of code. `preStyle` is compacted already; empty leaves
// the pre element without a style attribute.
std::string renderCodeBlock(std::string_view preStyle, std::span<const StyledText> runs);

}  // namespace quirel::highlight
