#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quirel::highlight {

// The index in the syntax data of the definition a code block's language
// name stands for, or nothing for plain text: by exact name, by alias, by
// name and alias ignoring case, then by file name pattern, the highest
// priority winning. Answers are remembered, by each thread for itself.
std::optional<std::size_t> findDefinition(std::string_view language);

// Whether a file name matches a definition's file name pattern ("*" and "?"
// wildcards).
bool matchesFilePattern(std::u16string_view name, std::u16string_view pattern);

}  // namespace quirel::highlight
