/*
 * Decides which file each page of a collection is written to, and refuses a plan that would
 * overwrite a source document. planPages first collects the identities of the index and the
 * sections, checks the cover against them, and in separated mode then walks the sections in list
 * order. Inputs are matched by FileId, pages among themselves by name. Earlier entries claim their
 * names first, so list order decides which section keeps a contested name.
 */
#include "binder/pages.h"

#include <algorithm>

#include "binder/file_id.h"
#include "common/path.h"
#include "log/log.h"
#include "render/output_file.h"

namespace quirel::binder {

namespace {

struct Input {
  std::string path;
  FileId id;
};

std::vector<Input> inputsOf(const std::string& indexPath, const std::vector<Section>& sections) {
  std::vector<Input> inputs;
  auto add = [&](const std::string& path) {
    // A path without an id is left out, so no page can be found to clash with it.
    if (auto id = fileIdOf(path)) inputs.push_back({path, *id});
  };
  add(indexPath);
  for (const Section& section : sections) add(section.Path);
  return inputs;
}

// The input file a page would be written over, if any.
const Input* overwrittenInput(const std::string& page, const std::vector<Input>& inputs) {
  const std::optional<FileId> id = fileIdOf(page);
  if (!id) return nullptr;
  // The result points into inputs, so that vector must outlive it and stay unchanged.
  auto found = std::ranges::find(inputs, *id, &Input::id);
  return found == inputs.end() ? nullptr : &*found;
}

Error overwriteError(const std::string& page, const std::string& source, const Input& input) {
  return Error{"the page " + page + " of " + source + " would overwrite the input file " +
               input.path};
}

// "intro.html" taken: "intro-1.html", "intro-2.html", ... up to the first
// name that no page takes and no input holds.
std::string freeName(const std::string& page, const std::vector<std::string>& taken,
                     const std::vector<Input>& inputs) {
  // The page name must end in ".html": its last five characters are cut, so "intro.html" leaves
  // "intro".
  const std::string stem = page.substr(0, page.size() - std::string_view(".html").size());
  for (int n = 1;; ++n) {
    std::string candidate = stem + "-" + std::to_string(n) + ".html";
    if (std::ranges::find(taken, candidate) == taken.end() &&
        overwrittenInput(candidate, inputs) == nullptr) {
      return candidate;
    }
  }
}

}  // namespace

Result<PagePlan> planPages(const Config& config, const std::string& indexPath,
                           const std::vector<Section>& sections, bool separated) {
  const std::vector<Input> inputs = inputsOf(indexPath, sections);
  PagePlan plan;
  plan.cover = render::OutputPath(config, indexPath);
  if (const Input* input = overwrittenInput(plan.cover, inputs)) {
    return std::unexpected(overwriteError(plan.cover, indexPath, *input));
  }
  if (!separated) return plan;

  std::vector<std::string> taken{plan.cover};
  std::vector<std::pair<FileId, std::string>> byFile;
  for (const Section& section : sections) {
    // A file listed twice has one page, which both entries lead to.
    const std::optional<FileId> file = fileIdOf(section.Path);
    // A section without an id equals no earlier entry, so it is planned as a file of its own.
    auto again = std::ranges::find_if(byFile, [&](const auto& seen) { return seen.first == file; });
    if (again != byFile.end()) {
      plan.pages.push_back(again->second);
      continue;
    }
    std::string page = render::OutputPath(config, section.Path);
    // Comes before the name clash is resolved; a name from freeName has already passed the same
    // test there.
    if (const Input* input = overwrittenInput(page, inputs)) {
      return std::unexpected(overwriteError(page, section.Path, *input));
    }
    if (std::ranges::find(taken, page) != taken.end()) {
      std::string free = freeName(page, taken, inputs);
      log::warn("page name taken, using a free one",
                {{"file", section.Path}, {"path", page}, {"dst", free}});
      page = std::move(free);
    }
    // Copied here because page is moved into the plan below.
    taken.push_back(page);
    if (file) byFile.emplace_back(*file, page);
    plan.pages.push_back(std::move(page));
  }
  return plan;
}

}  // namespace quirel::binder
