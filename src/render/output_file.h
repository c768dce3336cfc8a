#pragma once

#include <optional>
#include <string>

#include "common/error.h"

namespace quirel::render {

struct OutputFile {
  std::string path;
  std::optional<Error> error;
};

// The page path of a Markdown file: the slug of its base name up to the
// first ".", plus ".html", in the output directory. Touches nothing.
std::string OutputPath(const std::string& input);

// Derives the page path of a Markdown file (slug of its base name up to the
// first ".", plus ".html", in the output directory) and creates the
// directory. The page is not touched; it is written with replaceFile. On
// failure the computed path comes back with the error.
OutputFile MakeOutputFile(const std::string& path);

}  // namespace quirel::render
