#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quirel::page {

// An at-rule with a block, as offsets into its stylesheet: the "@" at begin,
// the block's body between bodyBegin and bodyEnd, the rule's end after its
// closing brace (the end of the text when the block is never closed).
struct CssBlockRule {
  std::size_t begin;
  std::size_t bodyBegin;
  std::size_t bodyEnd;
  std::size_t end;
};

// The first at-rule with a block named `name` (ASCII case-insensitive, given
// in lower case) at or after `from`; comments and strings are skipped, so a
// name inside them is not found.
std::optional<CssBlockRule> findBlockRule(std::string_view css, std::string_view name,
                                          std::size_t from);

// The declarations of a block body: the text between semicolons that stand
// outside strings, comments and parentheses (a data URI holds semicolons),
// each with blanks trimmed; empty ones are left out.
std::vector<std::string_view> splitDeclarations(std::string_view body);

// A declaration's property name in lower case, after any blanks and comments
// that precede it.
std::string declarationName(std::string_view declaration);

}  // namespace quirel::page
