#pragma once

#include <string>

#include "common/error.h"
#include "settings/config.h"

namespace quirel::render {

// The file name of a Markdown file's page: the slug of its base name up to
// the first ".", plus ".html".
std::string pageFileName(std::string_view input);

// The page path of a Markdown file: its page file name in the output
// directory. Touches nothing.
std::string OutputPath(const Config& config, std::string_view input);

// The page path of a Markdown file, with the output directory made. The page
// is not touched; it is written with replaceFile.
Result<std::string> makeOutputFolderFor(const Config& config, std::string_view input);

// Creates the output directory and makes sure a file can be written in it,
// for the runs that are slow to start (a browser for PDF output).
Status MakeWritableOutputFolder(const Config& config);

}  // namespace quirel::render
