#include "images/images.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include "images/encode.h"
#include "images/fetch.h"
#include "images/locate.h"
#include "images/mime.h"
#include "images/worker_pool.h"
#include "log/log.h"
#include "markdown/node.h"

namespace quirel::images {

namespace {

// Every image reference of the document, speaker notes included, each once,
// in document order.
struct Reference {
  std::string text;  // as written
  int line = 0;      // of its first use in the tree's text; 0: unknown
};

std::vector<Reference> collectReferences(const markdown::Node& root) {
  std::vector<Reference> references;
  std::unordered_set<std::string> seen;
  markdown::walk(root, [&](const markdown::Node& node) {
    if (node.kind == markdown::NodeKind::Image &&
        seen.emplace(std::string_view(node.destination)).second) {
      references.push_back({std::string(node.destination), node.line});
    }
    return markdown::WalkAction::Continue;
  });
  return references;
}

bool isDataUri(std::string_view reference) {
  if (reference.size() < 5) return false;
  for (size_t i = 0; i < 4; ++i) {
    const char c = reference[i];
    if ((c | 0x20) != "data"[i]) return false;
  }
  return reference[4] == ':';
}

struct SharedResults {
  std::mutex mutex;
  EncodedImages images;
  std::string documentPath;  // for the report of an image that fails
  // Each reference's line in the document, written before the workers start.
  std::unordered_map<std::string, int> lines;
};

// One line per image that stays out of the page: which, where and why.
void reportNotEmbedded(const std::string& reference, const SharedResults& results,
                       const std::string& reason) {
  std::string where = results.documentPath;
  if (auto found = results.lines.find(reference); found != results.lines.end() && found->second) {
    where += ":" + std::to_string(found->second);
  }
  log::warn("image not embedded: " + reference + " in " + where + ": " + reason);
}

bool isMissing(const std::string& localPath) {
  struct stat st {};
  return ::stat(localPath.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

void encodeLocated(const std::string& reference, const std::string& localPath, bool downloaded,
                   SharedResults& results) {
  if (!downloaded && isMissing(localPath)) {
    reportNotEmbedded(reference, results, "file not found");
    return;
  }
  Result<std::string> uri = fail("image was not encoded");
  try {
    uri = lowerExtension(reference) == ".svg" ? inlineImage(localPath) : encodeImage(localPath);
  } catch (const std::exception& e) {
    uri = fail(e.what());
  }
  if (downloaded) removeLocalCopy(localPath);
  if (!uri) {
    reportNotEmbedded(reference, results, uri.error().message);
    return;
  }
  std::lock_guard lock(results.mutex);
  results.images.insert_or_assign(reference, std::move(*uri));
}

size_t encodingThreads() {
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

EncodedImages preEncodeImages(const markdown::Node& root, const std::string& documentPath,
                              int firstLine) {
  const std::vector<Reference> written = collectReferences(root);
  SharedResults results;
  results.documentPath = documentPath;
  std::vector<std::string> references;
  for (const Reference& reference : written) {
    references.push_back(reference.text);
    results.lines[reference.text] = reference.line > 0 ? reference.line + firstLine - 1 : 0;
  }
  std::vector<std::pair<std::string, std::string>> localImages;  // reference, path
  std::vector<std::pair<std::string, std::string>> webImages;    // reference, URL
  for (const std::string& reference : references) {
    if (isDataUri(reference)) {
      // Embedded already; nothing to fetch or encode.
      results.images.insert_or_assign(reference, reference);
      continue;
    }
    auto source = resolveImageReference(reference, documentPath);
    if (!source) {
      reportNotEmbedded(reference, results, source.error().message);
    } else if (source->remote) {
      webImages.emplace_back(reference, std::move(source->location));
    } else {
      localImages.emplace_back(reference, std::move(source->location));
    }
  }
  // The HTTP client's process-wide set-up must happen before threads start.
  // If it fails, each download reports the reason when it is attempted.
  if (!webImages.empty()) (void)initHttpClient();
  // A page without images to encode starts no threads and asks nothing of
  // the system about its cores.
  if (localImages.empty() && webImages.empty()) return std::move(results.images);

  // Encoding is bound by the processor: one thread per core. Downloads wait
  // on the network, so they all run at once on this thread instead, each
  // handing its local copy to the encoders as soon as it has arrived.
  WorkerPool pool(encodingThreads());
  for (auto& [reference, path] : localImages) {
    pool.submit([&results, reference, path] { encodeLocated(reference, path, false, results); });
  }
  std::vector<Download> downloads;
  for (auto& [reference, url] : webImages) {
    downloads.push_back({std::move(url), [&pool, &results, reference](Result<std::string> copy) {
                           if (!copy) {
                             reportNotEmbedded(reference, results, copy.error().message);
                             return;
                           }
                           pool.submit([&results, reference, path = std::move(*copy)] {
                             encodeLocated(reference, path, true, results);
                           });
                         }});
  }
  if (!downloads.empty()) fetchRemoteImages(std::move(downloads));
  pool.wait();
  std::lock_guard lock(results.mutex);
  return std::move(results.images);
}

}  // namespace quirel::images
