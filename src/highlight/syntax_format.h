#pragma once

#include <cstdint>

// Shared by the extraction tool, which writes the compiled syntax data at
// build time, and the engine, which reads it. Bump syntaxDataVersion whenever
// the layout changes.
//
// Layout: "QSYN", version, the normal text's declarations, the character
// tables, then one index entry per definition (name, priority, file-name
// patterns, offset and size of its body), then the bodies. A body holds the
// keyword case sensitivity, the word delimiters, the formats, the keyword
// lists and the contexts with their rules, all as the definition's XML says
// them (rules in the form the loader normalises them to).
namespace quirel::highlight::syntax {

inline constexpr std::uint32_t syntaxDataVersion = 1;

enum class RuleType : std::uint8_t {
  AnyChar,
  DetectChar,
  Detect2Chars,
  IncludeRules,
  Int,
  Keyword,
  LineContinue,
  RangeDetect,
  RegExpr,
  StringDetect,
  WordDetect,
  Float,
  HlCOct,
  HlCStringChar,
  DetectIdentifier,
  DetectSpaces,
  HlCChar,
  HlCHex,
};

}  // namespace quirel::highlight::syntax
