#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "common/error.h"

namespace quirel::images {

// The process-wide HTTP set-up: opens the HTTP library on first use. Runs
// once; call it on the main thread before any other thread starts, later
// calls return the first outcome.
Status initHttpClient();

// One download: the URL as written, and what to do with the local copy's
// path (or the error) once the download has ended.
struct Download {
  std::string url;
  std::function<void(Result<std::string>)> onDone;
};

// No single download may be larger than this: a web image of that size is a
// mistake or an attack, and it would end up in memory as a data URI.
inline constexpr size_t kMaxDownloadBytes = size_t{256} << 20;

// Runs every download at the same time on the calling thread and returns
// when all have ended; each onDone is called on this thread as soon as its
// download ends. A body is streamed into a new file named after the last
// element of the URL's decoded path, inside a private temporary directory.
// Only a final answer in the 2xx range is a download: redirects are followed,
// and any other status ends the download with that status. Failures are logged
// at error level with the error's text as the message; a failed download
// leaves no file behind. A body of more than maxBytes ends its download with
// an error.
void fetchRemoteImages(std::vector<Download> downloads, size_t maxBytes = kMaxDownloadBytes);

// One download, as above, returning the local copy's path.
Result<std::string> fetchRemoteImage(const std::string& url, size_t maxBytes = kMaxDownloadBytes);

// Deletes a local copy made by a download together with its private
// directory. Failures are ignored: the copy is temporary either way.
void removeLocalCopy(const std::string& path);

}  // namespace quirel::images
