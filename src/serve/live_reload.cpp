#include "serve/live_reload.h"

#include "page/escape.h"

namespace quirel::serve {

namespace {

// The scroll position rides across the reload in session storage; the
// browser's own restoring is turned off, as it runs before late layout (fonts,
// images) and would land elsewhere.
constexpr std::string_view kScript = R"(<script>
(() => {
  const path = "@PATH@", version = "@VERSION@";
  const key = "quirel-scroll:" + path;
  history.scrollRestoration = "manual";
  const saved = sessionStorage.getItem(key);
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
    sessionStorage.setItem(key, JSON.stringify([scrollX, scrollY]));
    location.reload();
  };
})();
</script>
)";

void replaceAll(std::string& text, std::string_view what, std::string_view with) {
  for (size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
}

}  // namespace

std::string withLiveReload(std::string page, std::string_view urlPath, uint64_t version) {
  std::string script(kScript);
  std::string quotedPath;
  page::escape::jsString(urlPath, quotedPath);
  replaceAll(script, "@PATH@", quotedPath);
  replaceAll(script, "@VERSION@", std::to_string(version));
  replaceAll(script, "@EVENTS@", kEventsPath);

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
