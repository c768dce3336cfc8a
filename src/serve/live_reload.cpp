#include "serve/live_reload.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "page/escape.h"
#include "serve/banner.h"

namespace quirel::serve {

namespace {

// The scroll position rides across the reload in session storage; the
// browser's own restoring is turned off, as it runs before late layout (fonts,
// images) and would land elsewhere. An error page neither uses the saved
// position nor saves its own: a file missing for a moment (some editors save
// by deleting and writing anew) brings the tab back where it was.
constexpr std::string_view kScript = R"(<script>
(() => {
  const path = "@PATH@", version = "@VERSION@", failed = @FAILED@;
  const key = "quirel-scroll:" + path;
  history.scrollRestoration = "manual";
  const saved = failed ? null : sessionStorage.getItem(key);
  if (saved !== null) {
    sessionStorage.removeItem(key);
    const [x, y] = JSON.parse(saved);
    const restore = () => window.scrollTo(x, y);
    restore();
    addEventListener("DOMContentLoaded", restore);
    addEventListener("load", restore);
  }
  const events = new EventSource("@EVENTS@?path=" + encodeURIComponent(path));
  events.onmessage = (event) => {
    if (event.data === version) return;
    events.close();
    if (!failed) sessionStorage.setItem(key, JSON.stringify([scrollX, scrollY]));
    location.reload();
  };
})();
</script>
)";

// Replaces each placeholder once, the last first, so that no inserted text
// is ever searched for a placeholder.
std::string filled(std::string_view shape,
                   std::initializer_list<std::pair<std::string_view, std::string>> values) {
  std::string text(shape);
  std::vector<std::pair<size_t, const std::pair<std::string_view, std::string>*>> places;
  for (const auto& value : values) places.emplace_back(text.find(value.first), &value);
  std::ranges::sort(places, std::greater{}, [](const auto& place) { return place.first; });
  for (const auto& [at, value] : places) {
    if (at != std::string::npos) text.replace(at, value->first.size(), value->second);
  }
  return text;
}

}  // namespace

std::string withLiveReload(std::string page, const Preview& preview) {
  std::string quotedPath;
  page::escape::jsString(preview.urlPath, quotedPath);
  std::string script = filled(kScript, {{"@PATH@", quotedPath},
                                        {"@VERSION@", std::to_string(preview.version)},
                                        {"@FAILED@", preview.failed ? "true" : "false"},
                                        {"@EVENTS@", std::string(kEventsPath)}});
  script += warningsBanner(preview.warnings, preview.urlPath);

  size_t end = page.rfind("</body>");
  if (end == std::string::npos) return page + script;
  page.insert(end, script);
  return page;
}

std::string errorPage(std::string_view source, std::string_view message) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n"
      "<title>";
  page::escape::html(source, page);
  page +=
      " could not be rendered</title>\n<style>\n"
      "body{font:16px/1.5 system-ui,sans-serif;max-width:48rem;margin:3rem auto;padding:0 1rem;"
      "color:#222}\n"
      "h1{font-size:1.4rem;color:#a01010}\n"
      "pre{white-space:pre-wrap;background:#fbeaea;border-left:4px solid #a01010;padding:1rem}\n"
      "</style>\n</head>\n<body>\n<h1>Could not render ";
  page::escape::html(source, page);
  page += "</h1>\n<pre>";
  page::escape::html(message, page);
  page +=
      "</pre>\n<p>The page comes back by itself when the file is saved "
      "again.</p>\n</body>\n</html>\n";
  return page;
}

}  // namespace quirel::serve
