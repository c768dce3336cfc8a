#include "binder/search_corpus.h"

#include <nlohmann/json.hpp>

namespace quirel::binder {
namespace {

// Text that is not UTF-8 was warned about when it was read; it must not stop
// the collection from being written.
std::string compactJson(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

Result<SearchCorpusWriter> SearchCorpusWriter::open(const std::vector<Section>& pages) {
  // A step below zlib's default: the text of a large collection packs a few
  // per cent larger in little more than half the time, on the thread that
  // writes the pages while the sections are rendered.
  auto gzip = GzipWriter::open(5);
  if (!gzip) return std::unexpected(gzip.error());
  nlohmann::json files = nlohmann::json::array();
  for (const Section& page : pages) files.push_back({page.Path, page.Name});
  if (Status written = gzip->write("{\"pages\":" + compactJson(files) + ",\"passages\":[");
      !written)
    return std::unexpected(written.error());
  return SearchCorpusWriter(std::move(*gzip));
}

Status SearchCorpusWriter::add(size_t page, const std::vector<render::SearchPassage>& passages) {
  std::string text;
  for (const render::SearchPassage& passage : passages) {
    if (anyPassage_) text += ',';
    anyPassage_ = true;
    text += compactJson({page, passage.id, passage.heading, passage.text});
  }
  return gzip_.write(text);
}

Result<std::string> SearchCorpusWriter::finish() {
  if (Status written = gzip_.write("]}"); !written) return std::unexpected(written.error());
  return gzip_.finish();
}

}  // namespace quirel::binder
