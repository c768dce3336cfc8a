/*
 * Resolves the browser's path by testing candidates on disk. A configured browser that fails the
 * test is an error, with no fallback to the known names; without one, the known names are tried in
 * order, each across the whole search path.
 */
#include "pdf/find_browser.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "common/path.h"
#include "log/quote.h"

namespace quirel::pdf {

namespace {

// The regular-file test matters because a directory usually passes the X_OK check as well.
bool isExecutableFile(const std::string& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(file.c_str(), X_OK) == 0;
}

// An empty element of the list means the working directory, as the shell
// has it.
std::optional<std::string> lookUp(std::string_view name, std::string_view searchPath) {
  while (true) {
    size_t colon = searchPath.find(':');
    // For the last element colon is npos, and substr then takes all that is left: "/usr/bin::/opt"
    // gives "/usr/bin", "" and "/opt".
    std::string_view folder = searchPath.substr(0, colon);
    std::string candidate = folder.empty() ? "./" + std::string(name) : path::join(folder, name);
    if (isExecutableFile(candidate)) return candidate;
    if (colon == std::string_view::npos) return std::nullopt;
    searchPath.remove_prefix(colon + 1);
  }
}

}  // namespace

Result<std::string> findBrowser(std::string_view configured, std::string_view searchPath) {
  if (!configured.empty()) {
    std::optional<std::string> found;
    if (configured.find('/') != std::string_view::npos) {
      if (isExecutableFile(std::string(configured))) found = std::string(configured);
    } else {
      found = lookUp(configured, searchPath);
    }
    if (!found) {
      return fail("browser_path " + log::quote(configured) + " is not an executable file");
    }
    return *found;
  }
  for (std::string_view name :
       {"chromium", "chromium-browser", "google-chrome", "google-chrome-stable"}) {
    if (std::optional<std::string> found = lookUp(name, searchPath)) return *found;
  }
  return fail(std::string(kNoBrowserMessage));
}

}  // namespace quirel::pdf
