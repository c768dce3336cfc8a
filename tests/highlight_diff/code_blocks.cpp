/*
 * Collects code samples from Markdown files: each folder is searched for ".md" and ".md.gz" files,
 * each file is read whole and parsed, and each code block in the tree becomes one sample.
 */
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "code_sources.h"
#include "markdown/parse.h"
#include "render/text.h"

namespace quirel::highlight {
namespace {

namespace fs = std::filesystem;

std::string readPlain(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A file that cannot be opened gives empty text. A read error ends the loop like the end of the
// file does, keeping what was unpacked so far.
std::string readGzip(const fs::path& path) {
  std::string text;
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return text;
  char buffer[65536];
  int read = 0;
  while ((read = gzread(file, buffer, sizeof buffer)) > 0) text.append(buffer, read);
  gzclose(file);
  return text;
}

std::vector<fs::path> markdownFiles(const std::string& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  // With the error code passed in, a missing folder gives an end iterator instead of an exception,
  // and so an empty list.
  for (fs::recursive_directory_iterator
           it(folder, fs::directory_options::skip_permission_denied, error),
       end;
       it != end; it.increment(error)) {
    if (error) break;
    const std::string name = it->path().filename().string();
    if (!it->is_regular_file(error)) continue;
    if (name.ends_with(".md") || name.ends_with(".md.gz")) files.push_back(it->path());
  }
  // Directory order is unspecified; sorting keeps the samples in the same order from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

std::vector<CodeSample> codeBlocksUnder(const std::vector<std::string>& folders) {
  std::vector<CodeSample> samples;
  for (const std::string& folder : folders) {
    for (const fs::path& file : markdownFiles(folder)) {
      const std::string text = file.string().ends_with(".gz") ? readGzip(file) : readPlain(file);
      const auto tree = markdown::parse(text, markdown::Syntax::WithFootnotes);
      int block = 0;
      markdown::walk(*tree, [&](const markdown::Node& node) {
        if (node.kind != markdown::NodeKind::CodeBlock) return markdown::WalkAction::Continue;
        // Blocks are numbered from 1 within each file, so the second one in a.md is labelled "a.md
        // block 2" after its folder.
        ++block;
        samples.push_back({file.string() + " block " + std::to_string(block),
                           std::string(render::trimSpace(node.info)),
                           std::string(render::trimSpace(node.literal))});
        return markdown::WalkAction::Continue;
      });
    }
  }
  return samples;
}

}  // namespace quirel::highlight
