#pragma once

#include <string>

#include "common/error.h"

namespace quirel::render {

// The page path of a Markdown file: the slug of its base name up to the
// first ".", plus ".html", in the output directory. Touches nothing.
std::string OutputPath(const std::string& input);

// Derives the page path of a Markdown file (slug of its base name up to the
// first ".", plus ".html", in the output directory) and creates the
// directory. The page is not touched; it is written with replaceFile.
Result<std::string> MakeOutputFile(const std::string& path);

// Creates the output directory and makes sure a file can be written in it,
// for the runs that are slow to start (a browser for PDF output).
Status MakeWritableOutputFolder();

}  // namespace quirel::render
