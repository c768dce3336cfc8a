// The C entry points of the highlighter module. Nothing may unwind through
// them: every failure becomes the result's error text.
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "highlight/module/abi.h"
#include "tokenizer.h"

namespace {

// The result handed out, followed by the storage its pointers point into;
// the program sees only the C part it inherits.
struct OwnedResult : quirel_highlight_result {
  std::string errorText;
  quirel::highlight::module::TokenizedCode code;
  std::vector<const char*> styleTexts;

  OwnedResult() : quirel_highlight_result{} {}

  void publish() {
    for (const std::string& style : code.styles) styleTexts.push_back(style.c_str());
    error = errorText.empty() ? nullptr : errorText.c_str();
    definition = code.definition.c_str();
    block_style = code.blockStyle.c_str();
    styles = styleTexts.data();
    style_count = styleTexts.size();
    tokens = code.tokens.data();
    token_count = code.tokens.size();
  }
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int quirel_highlight_abi_version(void) {
  return QUIREL_HIGHLIGHT_ABI_VERSION;
}

__attribute__((visibility("default"))) quirel_highlight_result* quirel_highlight_tokenize(
    const char* code, size_t code_size, const char* language, size_t language_size) {
  auto* result = new (std::nothrow) OwnedResult();
  if (result == nullptr) return nullptr;
  try {
    try {
      result->code = quirel::highlight::module::tokenizeCode(
          std::string_view(code, code_size), std::string_view(language, language_size));
    } catch (const std::exception& e) {
      result->code = {};
      result->errorText = std::string("highlighting failed: ") + e.what();
    } catch (...) {
      result->code = {};
      result->errorText = "highlighting failed";
    }
    result->publish();
    return result;
  } catch (...) {
    delete result;
    return nullptr;
  }
}

__attribute__((visibility("default"))) void quirel_highlight_release(
    quirel_highlight_result* result) {
  delete static_cast<OwnedResult*>(result);
}

}  // extern "C"
