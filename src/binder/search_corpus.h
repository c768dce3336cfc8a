#pragma once

#include <string>
#include <vector>

#include "common/error.h"
#include "common/gzip.h"
#include "markdown/frontmatter.h"
#include "render/search_text.h"

namespace quirel::binder {

// What a collection of pages searches, as the search script reads it: JSON,
// {"pages": [[file, name], ...], "passages": [[page, id, heading, text], ...]},
// packed with gzip. The passages are packed as their sections come, so that
// packing keeps pace with the rendering rather than following it.
class SearchCorpusWriter {
 public:
  // `pages`: each section page, by file and name, in the order `add` names them.
  static Result<SearchCorpusWriter> open(const std::vector<Section>& pages);
  Status add(size_t page, const std::vector<render::SearchPassage>& passages);
  // The gzip member.
  Result<std::string> finish();

 private:
  explicit SearchCorpusWriter(GzipWriter gzip) : gzip_(std::move(gzip)) {}

  GzipWriter gzip_;
  bool anyPassage_ = false;
};

}  // namespace quirel::binder
