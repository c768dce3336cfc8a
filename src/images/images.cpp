#include "images/images.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>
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
#include "markdown/parse.h"

namespace quirel::images {

namespace {

std::string_view trimmed(std::string_view text) {
  const auto isSpace = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool isNotesBlock(const markdown::Node& node) {
  if (node.kind != markdown::NodeKind::HTMLBlock) return false;
  const std::string_view text = trimmed(node.literal);
  return text.starts_with("<!--") && text.ends_with("-->");
}

// The notes text as the renderer parses it: every comment marker removed.
std::string notesMarkdown(std::string_view literal) {
  std::string out;
  out.reserve(literal.size());
  size_t at = 0;
  while (at < literal.size()) {
    if (literal.compare(at, 4, "<!--") == 0) {
      at += 4;
    } else if (literal.compare(at, 3, "-->") == 0) {
      at += 3;
    } else {
      out += literal[at++];
    }
  }
  return out;
}

// Every image reference of the document and of its notes blocks, each once,
// in document order. The notes are parsed here, on the calling thread.
std::vector<std::string> collectReferences(const markdown::Node& root) {
  std::vector<std::string> references;
  std::unordered_set<std::string> seen;
  std::vector<std::unique_ptr<markdown::Node>> notes;
  const auto visit = [&](const markdown::Node& node) {
    if (node.kind == markdown::NodeKind::Image &&
        seen.emplace(std::string_view(node.destination)).second) {
      references.emplace_back(node.destination);
    } else if (isNotesBlock(node)) {
      notes.push_back(markdown::parse(notesMarkdown(node.literal), markdown::Syntax::Common));
    }
    return markdown::WalkAction::Continue;
  };
  markdown::walk(root, visit);
  // Notes hold no further notes: their comment markers are gone.
  for (const auto& tree : notes) markdown::walk(*tree, visit);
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
};

// One line per image that stays out of the page: which, where and why.
void reportNotEmbedded(const std::string& reference, const std::string& documentPath,
                       const std::string& reason) {
  log::warn("image not embedded: " + reference + " in " + documentPath + ": " + reason);
}

bool isMissing(const std::string& localPath) {
  struct stat st {};
  return ::stat(localPath.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

void encodeLocated(const std::string& reference, const std::string& localPath, bool downloaded,
                   SharedResults& results) {
  if (!downloaded && isMissing(localPath)) {
    reportNotEmbedded(reference, results.documentPath, "file not found");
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
    reportNotEmbedded(reference, results.documentPath, uri.error().message);
    return;
  }
  std::lock_guard lock(results.mutex);
  results.images.insert_or_assign(reference, std::move(*uri));
}

size_t encodingThreads() {
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

EncodedImages preEncodeImages(const markdown::Node& root, const std::string& documentPath) {
  const std::vector<std::string> references = collectReferences(root);
  SharedResults results;
  results.documentPath = documentPath;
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
      reportNotEmbedded(reference, documentPath, source.error().message);
    } else if (source->remote) {
      webImages.emplace_back(reference, std::move(source->location));
    } else {
      localImages.emplace_back(reference, std::move(source->location));
    }
  }
  // The HTTP client's process-wide set-up must happen before threads start.
  // If it fails, each download reports the reason when it is attempted.
  if (!webImages.empty()) (void)initHttpClient();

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
                             reportNotEmbedded(reference, results.documentPath,
                                               copy.error().message);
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
