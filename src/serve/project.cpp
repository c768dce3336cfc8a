/*
 * Renders a project's pages in memory and, given a list of changed files, renders again the pages
 * those files feed. buildAll makes the full set, then records a hash for each source and embedded
 * image in `contents` and each source's image list in `images`. rebuild checks the changed paths
 * against those hashes and chooses between single pages and another buildAll. Both maps, the
 * collection and the config live in the caller's Project without a lock, so calls on one Project
 * must not overlap.
 */
#include "serve/project.h"

#include <unistd.h>

#include <algorithm>
#include <set>

#include "common/file.h"
#include "common/path.h"
#include "images/locate.h"
#include "log/log.h"
#include "markdown/parse.h"
#include "markdown/parse_cost.h"
#include "render/output_file.h"
#include "render/render.h"
#include "settings/config.h"

namespace quirel::serve {

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds since(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

// A missing or unreadable file hashes apart from every readable one.
size_t contentHash(const std::string& path) {
  auto bytes = readFile(path);
  if (!bytes) return 0;
  // Setting the lowest bit keeps even an empty file's hash from being 0, at the price of folding
  // neighbours together: 6 and 7 both become 7.
  return std::hash<std::string>{}(*bytes) | 1;
}

// Local image files the document embeds; web images are not watched.
std::vector<std::string> localImages(const std::string& document) {
  auto text = markdown::readDocument(document);
  if (!text) return {};
  auto tree = markdown::parse(*text, markdown::Syntax::WithFootnotes);
  // A set, so an image embedded twice is listed and hashed once.
  std::set<std::string> found;
  markdown::walk(*tree, [&](const markdown::Node& node) {
    if (node.kind != markdown::NodeKind::Image) return markdown::WalkAction::Continue;
    auto source = images::resolveImageReference(std::string(node.destination), document);
    if (source && !source->remote) found.insert(source->location);
    return markdown::WalkAction::Continue;
  });
  return {found.begin(), found.end()};
}

// Until a collection has been read successfully, its index is the only source.
std::vector<std::string> sourcesOf(const Project& project) {
  std::vector<std::string> sources = project.documents;
  if (project.collection) {
    for (const Section& section : project.collection->sections) sources.push_back(section.Path);
  }
  return sources;
}

// Remembers the bytes and images of every source as they are now, so that a
// later event can tell a real change from a save of the same text.
void recordInputs(Project& project) {
  // Starting from empty drops files that are no longer sources or images.
  project.contents.clear();
  project.images.clear();
  for (const std::string& source : sourcesOf(project)) {
    project.contents[source] = contentHash(source);
    project.images[source] = localImages(source);
    for (const std::string& image : project.images[source]) {
      project.contents[image] = contentHash(image);
    }
  }
}

BuiltPage renderDocument(const Config& config, const std::string& document) {
  const auto start = Clock::now();
  BuiltPage page{render::OutputPath(config, document), document, {}, {}, {}, {}};
  log::keepWarnings();
  if (auto text = render::Render(config, document, "", 0)) {
    page.text = std::move(*text);
  } else {
    page.error = text.error();
  }
  // Taken on success and failure alike, so a page that failed still carries the warnings that came
  // before its error.
  page.warnings = log::takeKeptWarnings();
  page.took = since(start);
  return page;
}

BuiltPage failedBind(const Config& config, const std::string& index, const Error& error,
                     Clock::time_point start) {
  log::takeKeptWarnings();
  return BuiltPage{render::OutputPath(config, index), index, {}, error, {}, since(start)};
}

// A whole collection is one run: every page it makes shows all its warnings,
// each of which names its file.
std::vector<BuiltPage> bindAll(Project& project) {
  const std::string& index = project.documents.front();
  const auto start = Clock::now();
  log::keepWarnings();
  auto collection = binder::readCollection(index);
  if (!collection) return {failedBind(project.config, index, collection.error(), start)};
  // Stored before binding, so that recordInputs covers the new sections even if bindPages fails.
  // When reading the index fails, the previous collection stays in place and its sections remain
  // inputs.
  project.collection = std::move(*collection);
  auto bound = binder::bindPages(project.config, *project.collection, project.mode);
  if (!bound) return {failedBind(project.config, index, bound.error(), start)};
  const std::vector<std::string> warnings = log::takeKeptWarnings();
  std::vector<BuiltPage> pages;
  for (binder::BoundPage& page : *bound) {
    // The time runs from the start of the whole bind, so it is not this page's own share.
    pages.push_back(BuiltPage{page.path, index, std::move(page.text), {}, warnings, since(start)});
  }
  return pages;
}

BuiltPage bindSection(const Project& project, const Section& section) {
  const auto start = Clock::now();
  // The path set here is what a failed section keeps; a successful bind replaces it with its own.
  BuiltPage page{render::OutputPath(project.config, section.Path), section.Path, {}, {}, {}, {}};
  log::keepWarnings();
  if (auto bound = binder::bindSectionPage(project.config, *project.collection, section)) {
    page.path = bound->path;
    page.text = std::move(bound->text);
  } else {
    page.error = bound.error();
  }
  page.warnings = log::takeKeptWarnings();
  page.took = since(start);
  return page;
}

// Drops the paths whose bytes are what the last build saw, and remembers
// the new bytes of the others. Paths that are not sources or images (the
// settings file, overrides) always count.
std::set<std::string> realChanges(Project& project, const std::vector<std::string>& changed) {
  // Paths are compared as plain strings, so `changed` must spell them as the keys of `contents`
  // do. A deleted file hashes to 0 and counts as a change; when it returns with its old bytes it
  // differs from that 0 and counts again. A path listed twice counts once.
  std::set<std::string> real;
  for (const std::string& path : changed) {
    auto known = project.contents.find(path);
    if (known == project.contents.end()) {
      real.insert(path);
      continue;
    }
    size_t now = contentHash(path);
    if (now == known->second) continue;
    known->second = now;
    real.insert(path);
  }
  return real;
}

// Goes by the image lists of the last build. An image just added to a document needs no entry yet,
// as the document's own bytes changed with it.
bool touches(const Project& project, const std::string& source, const std::set<std::string>& real) {
  if (real.contains(source)) return true;
  auto images = project.images.find(source);
  if (images == project.images.end()) return false;
  return std::ranges::any_of(images->second,
                             [&](const auto& image) { return real.contains(image); });
}

}  // namespace

std::vector<BuiltPage> buildAll(Project& project) {
  std::vector<BuiltPage> pages;
  if (project.kind == ProjectKind::Collection) {
    pages = bindAll(project);
  } else {
    for (const std::string& document : project.documents)
      pages.push_back(renderDocument(project.config, document));
  }
  // Runs after failed builds too, so that a later edit to a source that did not render is
  // recognised as a change.
  recordInputs(project);
  return pages;
}

std::vector<BuiltPage> rebuild(Project& project, const std::vector<std::string>& changed) {
  std::set<std::string> real = realChanges(project, changed);
  if (real.empty()) return {};

  std::set<std::string> sources;
  for (const std::string& source : sourcesOf(project)) {
    if (touches(project, source, real)) sources.insert(source);
  }
  const bool settings = !project.settingsFile.empty() && real.contains(project.settingsFile);
  if (settings && project.reloadSettings) {
    // The new config has to be in place before anything below renders; without one, the build goes
    // on with the old.
    if (std::optional<Config> reloaded = project.reloadSettings()) project.config = *reloaded;
  }
  // A changed path with no recorded hash cannot be tied to particular pages, so it leads to a
  // whole build. This also covers a call made before the first build, when `contents` is empty.
  const bool others = std::ranges::any_of(
      real, [&](const std::string& path) { return !project.contents.contains(path); });

  // In a "separated" collection, an edit to one section binds that section alone, while an edit to
  // the index or an image in it binds everything. In "combined" mode every real change does.
  const bool whole =
      others || (project.kind == ProjectKind::Collection &&
                 (project.mode == "combined" || sources.contains(project.documents.front())));
  if (whole) return buildAll(project);

  std::vector<BuiltPage> pages;
  if (project.kind == ProjectKind::Documents) {
    for (const std::string& document : project.documents) {
      if (sources.contains(document)) pages.push_back(renderDocument(project.config, document));
    }
  } else {
    // The collection is set by this point: without one, `contents` holds only the index and its
    // images, and a change to those has already led to buildAll.
    for (const Section& section : project.collection->sections) {
      if (sources.contains(section.Path)) pages.push_back(bindSection(project, section));
    }
  }
  for (const std::string& source : sources) {
    project.images[source] = localImages(source);
    for (const std::string& image : project.images[source]) {
      // Only images new to `contents` are hashed. Overwriting a known image's hash here could hide
      // a change to it that has not yet been passed to rebuild. Images no longer embedded keep
      // their entry until the next whole build.
      if (!project.contents.contains(image)) project.contents[image] = contentHash(image);
    }
  }
  return pages;
}

std::vector<std::string> buildInputs(const Project& project) {
  std::vector<std::string> inputs;
  for (const auto& [path, hash] : project.contents) inputs.push_back(path);
  if (project.collection) {
    for (const std::string& missing : project.collection->missing) {
      // Files still absent are left out: a path without a recorded hash counts as changed and
      // would force a whole build for nothing.
      if (::access(missing.c_str(), F_OK) == 0) inputs.push_back(missing);
    }
  }
  return inputs;
}

// The result reflects the project as it is now; a build can change the images, the collection and
// the config, so the list has to be asked for again afterwards.
WatchList inputsOf(const Project& project) {
  WatchList list;
  for (const auto& [path, hash] : project.contents) list.files.push_back(path);
  // A listed file that is missing comes back into the collection when it
  // appears again (a checkout deletes and writes files anew).
  if (project.collection) {
    for (const std::string& missing : project.collection->missing) list.files.push_back(missing);
  }
  if (!project.settingsFile.empty()) list.files.push_back(project.settingsFile);
  const Config& config = project.config;
  for (const std::string* asset : {&config.JSPath, &config.PagedPath, &config.BaseStylePath,
                                   &config.WebStylePath, &config.PrintStylePath}) {
    if (!asset->empty()) list.files.push_back(*asset);
  }
  for (const std::string& style : config.StyleAdd) list.files.push_back(style);
  // A template is covered through its folder, not as a single file.
  if (!config.TemplatePath.empty()) list.folders.push_back(path::dirName(config.TemplatePath));
  return list;
}

}  // namespace quirel::serve
