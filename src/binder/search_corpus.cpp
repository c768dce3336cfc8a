#include "binder/search_corpus.h"

#include <nlohmann/json.hpp>

namespace quirel::binder {

std::string searchCorpus(const std::vector<SearchedPage>& pages) {
  nlohmann::json files = nlohmann::json::array();
  nlohmann::json passages = nlohmann::json::array();
  for (size_t i = 0; i < pages.size(); ++i) {
    files.push_back({pages[i].page.Path, pages[i].page.Name});
    for (const render::SearchPassage& passage : pages[i].passages) {
      passages.push_back({i, passage.id, passage.heading, passage.text});
    }
  }
  // Text that is not UTF-8 was warned about when it was read; it must not
  // stop the collection from being written.
  return nlohmann::json{{"pages", files}, {"passages", passages}}.dump(
      -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace quirel::binder
