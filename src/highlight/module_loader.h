#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "highlight/module/abi.h"

namespace quirel::highlight {

// The opened highlighter module. It is never closed: Qt cannot be unloaded
// safely, and the process needs it until it ends once it has been used.
struct HighlighterModule {
  std::string path;
  quirel_highlight_tokenize_fn tokenize = nullptr;
  quirel_highlight_release_fn release = nullptr;
};

inline constexpr std::string_view moduleFileName = "quirel-highlight.so";

// Opens the first of the candidate files that exists and offers the expected
// interface version.
Result<HighlighterModule> openModule(std::span<const std::string> candidates);

// The process's module, opened on the first call from moduleSearchPaths.
// A failure is remembered: the error says why highlighting is unavailable.
const Result<HighlighterModule>& sharedModule();

// A code block as the module cut it up; see abi.h for the fields.
struct TokenizedCode {
  std::string definition;
  std::string blockStyle;
  std::vector<std::string> styles;
  std::vector<quirel_highlight_token> tokens;
};

Result<TokenizedCode> tokenizeWith(const HighlighterModule& module, std::string_view code,
                                   std::string_view language);

}  // namespace quirel::highlight
