/*
 * Replaces the bytes that are markup in HTML with character references. A single scanning loop
 * serves the three kinds of escaping, and each kind passes it a rule that returns the replacement
 * for a byte, or null to keep it. The rules build on one another, so a change to the one for plain
 * text reaches the others too.
 */
#include "common/html_text.h"

namespace quirel {

namespace {

// Copies runs of ordinary bytes whole, as text and code are mostly such
// runs; only the bytes a rule replaces are handled one at a time.
template <class Rule>
void appendEscapedWith(std::string& out, std::string_view text, Rule rule) {
  // First byte not yet copied. For "a<b" the loop writes "a" and "&lt;" and sets this to 2, which
  // leaves "b" for the append after the loop.
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (const char* replacement = rule(text[i])) {
      out.append(text.data() + start, i - start);
      out += replacement;
      start = i + 1;
    }
  }
  out.append(text.data() + start, text.size() - start);
}

template <class Rule>
std::string escapeWith(std::string_view text, Rule rule) {
  std::string out;
  out.reserve(text.size());
  appendEscapedWith(out, text, rule);
  return out;
}

const char* textRule(char c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    default:
      return nullptr;
  }
}

const char* codeRule(char c) {
  if (c == '\'') return "&#39;";
  if (c == '"') return "&#34;";
  return textRule(c);
}

}  // namespace

std::string escapeCode(std::string_view text) {
  return escapeWith(text, codeRule);
}

void appendEscapedCode(std::string& out, std::string_view text) {
  appendEscapedWith(out, text, codeRule);
}

std::string escapeText(std::string_view text) {
  return escapeWith(text, textRule);
}

void appendEscapedText(std::string& out, std::string_view text) {
  appendEscapedWith(out, text, textRule);
}

std::string escapeAttribute(std::string_view text) {
  return escapeWith(text, [](char c) { return c == '"' ? "&#34;" : textRule(c); });
}

}  // namespace quirel
