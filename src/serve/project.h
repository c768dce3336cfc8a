#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "binder/binder.h"
#include "common/error.h"
#include "settings/config.h"

// What a long-running command renders, built in memory, and which pages a
// change of which file makes stale.
namespace quirel::serve {

enum class ProjectKind { Documents, Collection };

struct Project {
  ProjectKind kind = ProjectKind::Documents;
  std::vector<std::string> documents;  // the Markdown files, or the index alone
  std::string mode;                    // a collection's: "separated" or "combined"
  Config config;
  std::string settingsFile;  // a change calls reloadSettings, then renders all
  // The settings read again; none when they cannot be, which keeps the last.
  std::function<std::optional<Config>()> reloadSettings;

  // Known after a build.
  std::optional<binder::Collection> collection;
  std::map<std::string, std::vector<std::string>> images;  // document -> local image files
  std::map<std::string, size_t> contents;                  // input -> hash of its bytes
};

// One page as render or bind would write it, or why it could not be made.
struct BuiltPage {
  std::string path;    // where it is written
  std::string source;  // the Markdown file it comes from (the index for a cover)
  std::string text;
  std::optional<Error> error;
  std::vector<std::string> warnings;  // what the run that made it warned, line by line
  std::chrono::milliseconds took{0};
};

std::vector<BuiltPage> buildAll(Project& project);

// The pages the changed files affect, rendered again; none when no file's
// bytes differ from the last build's.
std::vector<BuiltPage> rebuild(Project& project, const std::vector<std::string>& changed);

// The files the last build read, and those a collection lists that were
// missing then and are there now; handed to rebuild, they find what changed
// while nothing was watching.
std::vector<std::string> buildInputs(const Project& project);

struct WatchList {
  std::vector<std::string> files;
  std::vector<std::string> folders;
};

// The documents, their local images, the settings file, the override
// templates and assets, and the files a collection lists that are missing.
WatchList inputsOf(const Project& project);

}  // namespace quirel::serve
