/*
 * Carries out the render, bind and theme export commands and turns their results into an Outcome.
 * Rendering and binding load the settings, settle the kind of output, and hand over to a
 * long-running form if one was asked for; otherwise they write their pages once. Failures are
 * logged where they are noticed, with the file concerned. The log's running tally links the steps
 * to --strict: it is read before the work and compared afterwards, so warnings can fail a run
 * whose output was written.
 */
#include "cli/actions.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>

#include "binder/binder.h"
#include "cli/live.h"
#include "cli/page_output.h"
#include "cli/settings_step.h"
#include "common/file.h"
#include "common/path.h"
#include "epub/epub.h"
#include "log/log.h"
#include "page/theme_export.h"
#include "render/output_file.h"
#include "render/render.h"
#include "settings/config.h"

namespace quirel::cli {

namespace {

// With --strict, a page that was written with warnings fails the run all
// the same; the line says so, since -q may have hidden the warnings.
bool passesStrictness(bool strict, const log::Tally& before, const std::string& input) {
  // Read before the error below is logged, so that line does not count itself.
  const log::Tally after = log::tally();
  // The tally runs on for the whole process, so only the difference belongs to this input: 2
  // warnings before and 5 after, with no new errors, makes 3 problems.
  const unsigned problems = (after.warnings - before.warnings) + (after.errors - before.errors);
  if (!strict || problems == 0) return true;
  log::error("warnings fail the run with --strict", {{"file", input}, {"warnings", problems}});
  return false;
}

// Pages already written by this run, by output path, with their inputs: a
// second input with the same page name must not overwrite the first.
using WrittenPages = std::map<std::string, std::string>;

// Returns false for a file that failed, after logging why. The name checks come before rendering,
// so a clash costs no work and leaves the earlier page as it is.
bool renderOne(const Config& config, const std::string& input, bool strict, PageOutput& pages,
               WrittenPages& written) {
  if (!isMarkdownName(input)) {
    log::error("input file is not markdown", {{"file", input}});
    return false;
  }
  Result<std::string> output = render::makeOutputFolderFor(config, input);
  if (!output) {
    log::error("failed to make output directory", {{"file", input}, {"err", output.error()}});
    return false;
  }
  // The output path is mapped to the name really written, and that name is the key in written;
  // comparing inputs or unmapped paths could miss a clash.
  const std::string file = pages.fileOf(*output);
  if (auto earlier = written.find(file); earlier != written.end()) {
    log::error("page written already by another file of this run",
               {{"file", input}, {"page", file}, {"by", earlier->second}});
    return false;
  }
  log::debug("rendering", {{"src", input}});
  // Taken before rendering starts, so that warnings from both rendering and writing count for this
  // file.
  const log::Tally before = log::tally();
  Result<std::string> page =
      pages.epub() ? epub::documentEpub(config, input) : render::Render(config, input, "", 0);
  if (!page) {
    log::error("failed to render", {{"file", input}, {"err", page.error()}});
    return false;
  }
  if (Status saved = pages.write(file, *page); !saved) {
    log::error("failed to write file", {{"file", input}, {"err", saved.error()}});
    return false;
  }
  // Recorded only once the page is saved: an input that failed does not block a later one with the
  // same page name.
  written.emplace(file, input);
  log::info("rendered to " + file + "!");
  // The page is already on disk here; strictness changes the result, not the file.
  return passesStrictness(strict, before, input);
}

// The long-running forms report their own progress; a failure to start one
// is logged here.
std::optional<Outcome> runLiveForm(Command& command, const Config& config,
                                   const std::vector<std::string>& documents, bool collection) {
  // Three results are possible: no value means that no long-running form applies and the caller
  // goes on, a good status ends the run as a success, and an error ends it as a failure.
  std::optional<Status> live = runLive(command, config, documents, collection);
  if (!live) return std::nullopt;
  if (*live) return Outcome::Succeeded;
  log::error(live->error().message);
  return Outcome::Failed;
}

// PDF and e-books find out first whether they can be written at all: a
// browser is slow to start, and a book to pack.
bool outputFolderWritable(const Config& config) {
  Status writable = render::MakeWritableOutputFolder(config);
  if (!writable) {
    // An empty setting is shown as ".", so that the message does not name a blank folder.
    log::error("cannot write to the output directory",
               {{"dir", config.OutputDirectory.empty() ? "." : config.OutputDirectory},
                {"err", writable.error()}});
  }
  return writable.has_value();
}

// PDF output is made once per run; the long-running forms write pages.
std::optional<PageOutput> pageOutputFor(const Command& command, const Config& config) {
  // getBool fails for a flag that the command does not define, and value_or(false) then treats it
  // as not given. That lets commands with different flags share this function.
  if (command.getBool("epub").value_or(false)) {
    // One clash is enough, and the message names the whole set, so the loop stops at the first
    // flag found.
    for (const char* excluded : {"watch", "serve", "pdf", "with-notes"}) {
      if (command.getBool(excluded).value_or(false)) {
        log::error("--epub cannot be combined with --watch, --serve, --pdf or --with-notes");
        return std::nullopt;
      }
    }
    if (!outputFolderWritable(config)) return std::nullopt;
    return PageOutput::forEpub();
  }
  if (!command.getBool("pdf").value_or(false)) return PageOutput::open(config, false).value();
  // Checked before the folder and the PDF output are touched, so a wrong combination fails without
  // starting anything.
  if (command.getBool("watch").value_or(false) || command.getBool("serve").value_or(false)) {
    log::error("--pdf cannot be combined with --watch or --serve");
    return std::nullopt;
  }
  if (!outputFolderWritable(config)) return std::nullopt;
  Result<PageOutput> pages = PageOutput::open(config, true);
  if (!pages) return std::nullopt;
  return std::move(*pages);
}

// A collection as one e-book, named as its cover page would be.
Outcome bindEpub(const Config& config, const std::string& index, const std::string& mode,
                 PageOutput& output, bool strict) {
  // Taken before the index is read, so that warnings from reading, packing and writing all count
  // under --strict.
  const log::Tally before = log::tally();
  Result<std::string> cover = render::makeOutputFolderFor(config, index);
  if (!cover) {
    log::error("failed to make output directory", {{"file", index}, {"err", cover.error()}});
    return Outcome::Failed;
  }
  auto collection = binder::readCollection(index);
  if (!collection) {
    log::error("failed to bind", {{"file", index}, {"err", collection.error()}});
    return Outcome::Failed;
  }
  Result<std::string> book = epub::collectionEpub(config, *collection, mode);
  if (!book) {
    log::error("failed to bind", {{"file", index}, {"err", book.error()}});
    return Outcome::Failed;
  }
  // The cover's page path is turned into the name of the book, so the book lies where the cover
  // page would.
  const std::string file = output.fileOf(*cover);
  if (Status saved = output.write(file, *book); !saved) {
    log::error("failed to write file", {{"file", index}, {"err", saved.error()}});
    return Outcome::Failed;
  }
  // Counts the entries of the list, so a file listed twice counts twice.
  const size_t sections = collection->sections.size();
  log::info("bound " + std::to_string(sections) + (sections == 1 ? " section" : " sections") +
            " into " + file);
  return passesStrictness(strict, before, index) ? Outcome::Succeeded : Outcome::Failed;
}

}  // namespace

bool isMarkdownName(std::string_view path) {
  std::string extension(path::extension(path));
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
  // outside ASCII have where char is signed.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".md" || extension == ".markdown";
}

Outcome renderAction(Command& command, const std::vector<std::string>& args, Io&) {
  const std::optional<Config> config = initConfig(command.root());
  if (!config) return Outcome::Failed;
  // Comes before the long-running forms, so that flags which exclude each other are reported
  // instead of a server or watcher being started.
  std::optional<PageOutput> pages = pageOutputFor(command, *config);
  if (!pages) return Outcome::Failed;
  if (auto live = runLiveForm(command, *config, args, false)) return *live;
  const bool strict = command.getBool("strict").value_or(false);
  // Shared by all inputs of the run; renderOne reads and extends it to notice two inputs with one
  // page name.
  WrittenPages written;
  // In the loop, renderOne must stay on the left of &&: on the right it would no longer be called
  // once a file had failed.
  bool allRendered = true;
  // Each file on its own: one that fails does not keep the others back.
  for (const std::string& input : args)
    allRendered = renderOne(*config, input, strict, *pages, written) && allRendered;
  return allRendered ? Outcome::Succeeded : Outcome::Failed;
}

Outcome bindAction(Command& command, const std::vector<std::string>& args, Io&) {
  const std::optional<Config> config = initConfig(command.root());
  if (!config) return Outcome::Failed;
  // Needs at least one argument; front() on an empty list is undefined.
  const std::string& index = args.front();
  if (!isMarkdownName(index)) {
    log::error("input file is not markdown", {{"file", index}});
    return Outcome::Failed;
  }
  struct stat st {};
  // Checked before any output is prepared, so a mistyped name gets a plain message and leaves
  // nothing behind.
  if (::stat(index.c_str(), &st) != 0) {
    log::error("input file not found", {{"file", index}});
    return Outcome::Failed;
  }
  const std::string mode = command.getString("mode").value_or("separated");
  std::optional<PageOutput> output = pageOutputFor(command, *config);
  if (!output) return Outcome::Failed;
  // After this point the run is a single pass; the e-book branch follows because it takes its own
  // tally and writes one file instead of a set of pages.
  if (auto live = runLiveForm(command, *config, {index}, true)) return *live;
  if (output->epub()) {
    return bindEpub(*config, index, mode, *output, command.getBool("strict").value_or(false));
  }
  const log::Tally before = log::tally();
  Result<int> pages = binder::Bind(*config, index, mode, output->forBinder());
  if (!pages) {
    log::error("failed to bind", {{"file", index}, {"err", pages.error()}});
    return Outcome::Failed;
  }
  const std::string folder = path::clean(config->OutputDirectory);
  log::info("bound " + std::to_string(*pages) + (*pages == 1 ? " page" : " pages") + " into " +
            folder);
  return passesStrictness(command.getBool("strict").value_or(false), before, index)
             ? Outcome::Succeeded
             : Outcome::Failed;
}

Outcome themeExportAction(Command& command, const std::vector<std::string>& args, Io&) {
  const std::optional<Config> config = initConfig(command.root());
  if (!config) return Outcome::Failed;
  const std::string& folder = args.front();
  Result<std::vector<std::string>> written = page::exportTheme(folder);
  if (!written) {
    log::error("theme not exported", {{"dir", folder}, {"err", written.error()}});
    return Outcome::Failed;
  }
  // The list must not be empty, and its last entry is taken as the settings file to show in the
  // suggested command.
  const std::string settings = written->back();
  log::info("exported the theme into " + path::clean(folder) + " (" +
            std::to_string(written->size()) + " files); render with it: quirel -c " + settings +
            " render FILE.md");
  return Outcome::Succeeded;
}

}  // namespace quirel::cli
