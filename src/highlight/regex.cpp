#include "highlight/regex.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <cstdint>

namespace quirel::highlight {

struct Regex::Compiled {
  pcre2_code* code = nullptr;
  pcre2_match_data* match = nullptr;
  int searches = 0;
  bool jit = false;
  ~Compiled() {
    pcre2_match_data_free(match);
    pcre2_code_free(code);
  }
};

namespace {

// Compiling a pattern to machine code costs more than a few hundred
// interpreted searches on short lines save; a pattern searched this often
// is on a long line or in a long block, where it pays.
constexpr int searchesBeforeJit = 256;

// Some definitions nest one repetition inside another (a bracket expression
// of shell words, say); where the closing character never comes, the engine
// tries every way of splitting the text between them, twice as many with
// each further character. PCRE2's default limit is a thousand times this
// one, reached again on every such line. The code blocks of the installed
// documentation and the samples for every definition stay well below it; a
// search that reaches it counts as failed, as one at the default did.
constexpr std::uint32_t backtrackLimit = 10'000;

// Read-only while searching, so one serves every thread.
pcre2_match_context* boundedSearch() {
  static pcre2_match_context* const context = [] {
    pcre2_match_context* made = pcre2_match_context_create(nullptr);
    if (made != nullptr) pcre2_set_match_limit(made, backtrackLimit);
    return made;
  }();
  return context;
}

pcre2_code* compile(std::u16string_view pattern, std::uint32_t options) {
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  return pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options,
                       &error, &errorOffset, nullptr);
}

}  // namespace

Regex::Regex(std::u16string_view pattern, Options options) : compiled_(new Compiled) {
  std::uint32_t flags = PCRE2_UTF | PCRE2_UCP;
  if (options.caseInsensitive) flags |= PCRE2_CASELESS;
  if (options.minimal) flags |= PCRE2_UNGREEDY;
  // Groups capture only for a context that uses them; a back reference
  // needs them in any case.
  if (!options.capture) compiled_->code = compile(pattern, flags | PCRE2_NO_AUTO_CAPTURE);
  if (compiled_->code == nullptr) compiled_->code = compile(pattern, flags);
  if (compiled_->code != nullptr) {
    compiled_->match = pcre2_match_data_create_from_pattern(compiled_->code, nullptr);
  }
}

Regex::~Regex() = default;

RegexMatch Regex::search(std::u16string_view line, int offset) const {
  RegexMatch result;
  if (compiled_->code == nullptr || compiled_->match == nullptr) return result;
  if (++compiled_->searches == searchesBeforeJit) {
    compiled_->jit = pcre2_jit_compile(compiled_->code, PCRE2_JIT_COMPLETE) == 0;
  }
  const auto subject = reinterpret_cast<PCRE2_SPTR>(line.data());
  const auto start = static_cast<PCRE2_SIZE>(offset);
  int found = pcre2_match(compiled_->code, subject, line.size(), start, PCRE2_NO_UTF_CHECK,
                          compiled_->match, boundedSearch());
  // Machine code has a limit of its own, its stack; where it gives up there,
  // the interpreter decides, as it does for every pattern before.
  if (found == PCRE2_ERROR_JIT_STACKLIMIT && compiled_->jit) {
    found = pcre2_match(compiled_->code, subject, line.size(), start,
                        PCRE2_NO_UTF_CHECK | PCRE2_NO_JIT, compiled_->match, boundedSearch());
  }
  // The interpreter counts its steps more finely than machine code and gives
  // up on shorter runaway words. Machine code decides wherever the
  // interpreter gives up, so that a line is highlighted the same however
  // often its patterns were searched before.
  if (found == PCRE2_ERROR_MATCHLIMIT && !compiled_->jit) {
    compiled_->jit = pcre2_jit_compile(compiled_->code, PCRE2_JIT_COMPLETE) == 0;
    if (compiled_->jit) {
      found = pcre2_match(compiled_->code, subject, line.size(), start, PCRE2_NO_UTF_CHECK,
                          compiled_->match, boundedSearch());
    }
  }
  result.gaveUp = found == PCRE2_ERROR_MATCHLIMIT;
  if (found <= 0) return result;
  const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(compiled_->match);
  result.start = static_cast<int>(vector[0]);
  result.end = static_cast<int>(vector[1]);
  if (found > 1) {
    for (int group = 0; group < found; ++group) {
      const PCRE2_SIZE begin = vector[2 * group];
      const PCRE2_SIZE end = vector[2 * group + 1];
      if (begin == PCRE2_UNSET || end < begin) {
        result.captures.emplace_back();
      } else {
        result.captures.emplace_back(line.substr(begin, end - begin));
      }
    }
  }
  return result;
}

std::u16string escapeForPattern(std::u16string_view text) {
  std::u16string escaped;
  escaped.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                       (c >= u'0' && c <= u'9') || c == u'_';
    if (c == 0) {
      escaped += u"\\0";
    } else if (plain) {
      escaped += c;
    } else {
      escaped += u'\\';
      escaped += c;
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) escaped += text[++i];
    }
  }
  return escaped;
}

}  // namespace quirel::highlight
