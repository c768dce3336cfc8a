/*
 * Keeps the current pages under one lock and lets threads wait for a page to change. Publishing
 * swaps in a new immutable page rather than editing the old one, so a reader keeps what it found
 * without holding the lock.
 */
#include "serve/site.h"

#include "serve/live_reload.h"

namespace quirel::serve {

namespace {

// The caller holds site.lock. Real versions start at 1, so 0 can mean no page.
uint64_t versionOf(const Site& site, const std::string& urlPath) {
  auto found = site.pages.find(urlPath);
  return found == site.pages.end() ? 0 : found->second->version;
}

}  // namespace

size_t publish(Site& site, const std::vector<PageUpdate>& updates) {
  size_t changed = 0;
  {
    std::lock_guard guard(site.lock);
    for (const PageUpdate& update : updates) {
      auto& slot = site.pages[update.urlPath];
      // Compares the source, not the body, which is built with the version number in it.
      if (slot && slot->status == update.status && slot->source == update.page &&
          slot->warnings == update.warnings) {
        continue;
      }
      // Versions count across the site: after 4, two changed pages get 5 and 6.
      const uint64_t version = site.lastVersion + 1;
      auto page = std::make_shared<ServedPage>();
      page->source = update.page;
      page->warnings = update.warnings;
      page->body = withLiveReload(
          update.page, Preview{update.urlPath, version, update.status != 200, update.warnings});
      page->status = update.status;
      page->version = version;
      slot = std::move(page);
      site.lastVersion = version;
      ++changed;
    }
  }
  if (changed) site.changed.notify_all();
  return changed;
}

std::shared_ptr<const ServedPage> findPage(Site& site, const std::string& urlPath) {
  std::lock_guard guard(site.lock);
  auto found = site.pages.find(urlPath);
  return found == site.pages.end() ? nullptr : found->second;
}

std::optional<uint64_t> waitForVersion(Site& site, const std::string& urlPath, uint64_t seen,
                                       std::chrono::milliseconds timeout) {
  std::unique_lock guard(site.lock);
  site.changed.wait_for(guard, timeout,
                        [&] { return site.closed || versionOf(site, urlPath) != seen; });
  if (site.closed) return std::nullopt;
  return versionOf(site, urlPath);
}

void closeSite(Site& site) {
  {
    // Set under the lock, so a waiter cannot miss it between its test and its sleep.
    std::lock_guard guard(site.lock);
    site.closed = true;
  }
  site.changed.notify_all();
}

}  // namespace quirel::serve
