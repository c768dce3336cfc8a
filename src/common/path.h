#pragma once

#include <string>
#include <string_view>

// Lexical path helpers. Paths are UTF-8 bytes; "/" separates elements for
// joining and cleaning, and both "/" and "\" separate elements where a rule
// asks for the last element of a path.
namespace quirel::path {

// The text from the last "." of the last element to the end, dot included;
// empty when the last element holds no ".". Both "/" and "\" separate.
std::string_view extension(std::string_view path);

// Last element after dropping trailing separators; "." for an empty path,
// "/" for a path of separators only. Both "/" and "\" separate.
std::string_view baseName(std::string_view path);

// Everything but the last element, cleaned; "." when there is no directory.
std::string dirName(std::string_view path);

// Shortest equivalent path by purely lexical processing: repeated
// separators collapsed, "." elements dropped, ".." resolved against the
// element before it. An empty path gives ".".
std::string clean(std::string_view path);

// Joins two paths with "/" and cleans the result; an empty element is
// ignored, and two empty elements give "".
std::string join(std::string_view a, std::string_view b);

bool isAbsolute(std::string_view path);

}  // namespace quirel::path
