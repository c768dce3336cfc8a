#pragma once

#include <memory>
#include <string>

#include "cli/command.h"

namespace quirel::cli {

// The values of render's `ast` and `output` flags. They hold the
// flags' defaults from the moment the tree is built, also while bind runs.
struct FlagVariables {
  bool ast = false;
  bool noNotes = false;
  bool withNotes = false;
  bool pdf = false;
  std::string outputDirectory = ".";
  std::string jobs = "0";
};
FlagVariables& flagVariables();

struct Actions {
  Action render;
  Action bind;
  std::string version;  // what `quirel version` prints after the name
  Action themeExport;
};

// The root command `quirel` with render, bind, theme, help, completion and version.
std::unique_ptr<Command> buildCommandTree(Actions actions);

}  // namespace quirel::cli
