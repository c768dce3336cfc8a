#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "highlight/syntax_format.h"

namespace quirel::highlight {

struct Context;
struct Definition;
class Regex;

// How a definition shows a kind of text. Identity, not the style, decides
// where one run of text ends and the next begins, as in the library.
struct Format {
  std::uint32_t id = 0;  // 0: no format, shown as normal text
  std::string style;     // compacted declarations; empty for none
};

inline const Format noFormat{};

struct ContextSwitch {
  int popCount = 0;
  Context* context = nullptr;
  bool isStay = true;
};

struct WordDelimiters {
  std::bitset<128> ascii;
  std::u16string other;

  bool contains(char16_t c) const {
    return c < 128 ? ascii.test(c) : other.find(c) != std::u16string::npos;
  }
};

struct KeywordList {
  std::vector<std::u16string> keywords;
  std::vector<std::u16string> includes;
  bool caseSensitive = true;
  std::unordered_set<std::u16string> exact;   // filled on first use
  std::unordered_set<std::u16string> folded;  // likewise
};

struct Rule {
  syntax::RuleType type{};
  const Format* format = &noFormat;
  ContextSwitch context;
  bool firstNonSpace = false;
  bool lookAhead = false;
  bool dynamic = false;
  bool insensitive = false;
  bool minimal = false;
  int column = -1;
  char16_t char1 = 0;
  char16_t char2 = 0;
  int captureIndex = 0;
  std::u16string text;  // chars, string, word or pattern
  WordDelimiters delimiters;
  const KeywordList* keywords = nullptr;
  bool includeAttribute = false;

  // Matching state: the compiled pattern, and the position from which the
  // rule may match again on the current line.
  std::unique_ptr<Regex> regex;
  std::unordered_map<std::u16string, std::unique_ptr<Regex>> dynamicRegexes;
  std::uint64_t skipLine = 0;
  int skipOffset = 0;

  Rule();
  Rule(Rule&&) noexcept;
  ~Rule();
};

struct Context {
  Definition* definition = nullptr;
  std::u16string name;
  const Format* attribute = &noFormat;
  ContextSwitch lineEnd;
  ContextSwitch lineEmpty;
  ContextSwitch fallthroughContext;
  bool fallthrough = false;
  std::vector<Rule*> rules;
  enum class Resolve { Unresolved, Resolving, Resolved } resolve = Resolve::Unresolved;
};

struct Definition {
  std::size_t index = 0;  // in the syntax data
  std::u16string name;
  bool caseSensitive = true;
  WordDelimiters delimiters;
  std::vector<std::unique_ptr<Format>> formats;
  std::unordered_map<std::u16string, const Format*> formatsByName;
  std::unordered_map<std::u16string, KeywordList> keywordLists;
  bool keywordsLoaded = false;
  std::vector<Context> contexts;  // never resized once filled
  std::vector<std::unique_ptr<Rule>> ownedRules;
  bool failed = false;

  bool isLoaded() const { return !contexts.empty(); }
  Context* initialContext() { return contexts.empty() ? nullptr : &contexts.front(); }
  Context* contextByName(std::u16string_view wanted);
};

// The definition of the given index, decoded and resolved on first use with
// every definition it draws on; null when its data cannot be read.
Definition* loadDefinition(std::size_t index);

}  // namespace quirel::highlight
