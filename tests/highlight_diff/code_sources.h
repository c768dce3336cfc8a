#pragma once

#include <string>
#include <vector>

namespace quirel::highlight {

// A piece of code to highlight both ways, and where it came from.
struct CodeSample {
  std::string origin;  // file and block, or the definition it was made for
  std::string language;
  std::string code;
};

// The code blocks of every Markdown file under the folders (".md", and
// ".md.gz" read through zlib), with language and code trimmed the way the
// page renderer trims them.
std::vector<CodeSample> codeBlocksUnder(const std::vector<std::string>& folders);

// For every definition of the syntax data: real code in that language found
// on this machine, then lines made from the definition's own keywords,
// strings and characters mixed with numbers, quotes and brackets.
std::vector<CodeSample> definitionSamples();

}  // namespace quirel::highlight
