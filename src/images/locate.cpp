/*
 * Turns an image reference into a file path or a URL, and on request into a local file.
 * locateImage builds on resolveImageReference and goes to the network only for remote results.
 */
#include "images/locate.h"

#include "common/path.h"
#include "images/fetch.h"
#include "images/url.h"

namespace quirel::images {

Result<ImageSource> resolveImageReference(const std::string& reference,
                                          const std::string& documentPath) {
  auto parsed = parseUrlReference(reference);
  if (!parsed) return std::unexpected(parsed.error());
  if (!parsed->scheme.empty()) {
    // A substring test, so "https" passes as well as "http".
    if (parsed->scheme.find("http") == std::string::npos) {
      return fail("unknown scheme " + parsed->scheme);
    }
    return ImageSource{reference, true};
  }
  // The reference as written, never its decoded form: a file may hold "%20".
  if (path::isAbsolute(reference)) return ImageSource{reference, false};
  // Relative references follow the document, not the working directory: for docs/talk.md,
  // img/a.png is sought under docs.
  return ImageSource{path::join(path::dirName(documentPath), reference), false};
}

Error fetchFailure(const Error& downloadError) {
  return Error{"failed to fetch url: " + downloadError.message};
}

Result<std::string> locateImage(const std::string& reference, const std::string& documentPath) {
  auto source = resolveImageReference(reference, documentPath);
  if (!source) return std::unexpected(source.error());
  if (!source->remote) return source->location;
  auto copy = fetchRemoteImage(source->location);
  // Only download errors get the prefix; resolve errors pass through unchanged.
  if (!copy) return std::unexpected(fetchFailure(copy.error()));
  return copy;
}

}  // namespace quirel::images
