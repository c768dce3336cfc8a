#include "page/assets.h"

#include <glob.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "common/file.h"
#include "common/path.h"
#include "log/log.h"
#include "page/builtin_files.h"

namespace quirel::page {
namespace {

// Every entry matching the pattern, sorted by name. glob(3) already matches
// "**" like "*" and never descends; GLOB_PERIOD lets wildcards match a
// leading dot as well.
Result<std::vector<std::string>> matchPattern(const std::string& pattern) {
  glob_t found{};
  int rc = glob(pattern.c_str(), GLOB_NOSORT | GLOB_PERIOD | GLOB_ERR, nullptr, &found);
  std::vector<std::string> names;
  if (rc == 0) {
    for (std::size_t i = 0; i < found.gl_pathc; ++i) {
      std::string_view base = path::baseName(found.gl_pathv[i]);
      if (base == "." || base == "..") continue;
      names.emplace_back(found.gl_pathv[i]);
    }
  }
  globfree(&found);
  if (rc == GLOB_NOSPACE) return fail("glob " + pattern + ": out of memory");
  if (rc == GLOB_ABORTED) return fail("glob " + pattern + ": read error");
  if (names.empty()) return fail("glob " + pattern + ": no match");
  std::sort(names.begin(), names.end());
  return names;
}

// The override files, each read whole; nothing when the pattern cannot be
// used (no match, a folder among the matches, a file that cannot be read).
Result<std::vector<std::pair<std::string, std::string>>> readOverrideTemplates(
    const std::string& pattern) {
  auto names = matchPattern(pattern);
  if (!names) return std::unexpected(names.error());
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& name : *names) {
    struct stat info {};
    if (stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
      return fail("read " + name + ": is a directory");
    auto text = readFile(name);
    if (!text) return std::unexpected(text.error());
    files.emplace_back(name, std::move(*text));
  }
  return files;
}

Result<TemplateSet> parseBuiltinTemplates() {
  TemplateSet set;
  std::vector<BuiltinFile> files;
  for (const auto& file : builtinFiles())
    if (file.name.starts_with("templates/")) files.push_back(file);
  std::sort(files.begin(), files.end(),
            [](const BuiltinFile& a, const BuiltinFile& b) { return a.name < b.name; });
  if (files.empty()) return fail("open templates: file does not exist");
  for (const auto& file : files)
    if (auto s = parseTemplates(set, path::baseName(file.name), file.bytes); !s)
      return std::unexpected(s.error());
  return set;
}

}  // namespace

Result<TemplateSet> builtinTemplates() {
  // Every page of a run starts from the same built-in set.
  static const Result<TemplateSet> parsed = parseBuiltinTemplates();
  return parsed;
}

Result<TemplateSet> loadTemplates(std::string_view pattern, bool chosen) {
  auto set = builtinTemplates();
  if (!set || pattern.empty()) return set;
  auto files = readOverrideTemplates(std::string(pattern));
  if (!files) {
    const auto report = chosen ? log::warn : log::debug;
    report("override templates not found, using embedded", {{"path", pattern}},
           std::source_location::current());
    return set;
  }
  // Each file's define blocks replace the built-in templates of their names
  // and leave the others; a file that does not parse stops the page, since
  // a page without the writer's template is not the page they asked for.
  for (const auto& [name, text] : *files)
    if (auto s = parseTemplates(*set, path::baseName(name), text); !s)
      return fail(name + ": " + s.error().message);
  return set;
}

std::optional<std::string> readOverride(std::string_view overridePath, bool chosen) {
  if (overridePath.empty()) return std::nullopt;
  if (auto bytes = readFile(std::string(overridePath))) return std::move(*bytes);
  const auto report = chosen ? log::warn : log::debug;
  report("override asset not found, using embedded", {{"path", overridePath}},
         std::source_location::current());
  return std::nullopt;
}

Result<std::string> loadAsset(std::string_view overridePath, std::string_view builtinName,
                              bool chosen) {
  auto bytes = readBuiltin(builtinName);
  if (auto own = readOverride(overridePath, chosen)) {
    // A theme's file still as exported is the built-in file; the page
    // carries it in its compact form, so that a theme changes the page only
    // where the writer changed it.
    auto source = readBuiltin("sources/" + std::string(builtinName));
    if (!bytes || !source || *source != *own) return std::move(*own);
  }
  if (!bytes) return std::unexpected(bytes.error());
  return std::string(*bytes);
}

}  // namespace quirel::page
