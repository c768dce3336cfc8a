/*
 * Builds the script that shows a page's rendering warnings in the browser. warningsBanner turns
 * the warnings, the page's path and the stylesheet into JavaScript string contents and puts them
 * into a fixed template; the browser then makes the banner's elements from them. Whether a list
 * was dismissed is remembered in the browser, not here, so the same call gives the same script
 * each time.
 */
#include "serve/banner.h"

#include "page/escape.h"

namespace quirel::serve {

namespace {

// The banner lives in a shadow root, so that neither the page's stylesheets
// nor its scripts reach into it; it follows the page's colour scheme where
// the page has one, else the system's. Fixed at the top, it may cover the
// page's own controls, but only until dismissed.
constexpr std::string_view kStyle = R"css(
:host { all: initial; position: fixed; z-index: 2147483647; top: .5rem; left: 50%;
  transform: translateX(-50%); width: min(44rem, calc(100vw - 1rem)); }
section { box-sizing: border-box; display: flex; gap: .5rem; align-items: flex-start;
  max-height: 40vh; overflow: auto; padding: .5rem .5rem .5rem .75rem;
  font: 14px/1.45 system-ui, sans-serif; color: #3a2c00; background: #fff4cc;
  border: 1px solid #c99a06; border-left-width: 4px; border-radius: 6px;
  box-shadow: 0 2px 10px rgba(0, 0, 0, .25); }
:host([data-scheme=dark]) section { color: #f6e7b0; background: #2e2608; border-color: #b28a12; }
div { flex: 1; min-width: 0; }
h2 { margin: 0 0 .25rem; font-size: 14px; font-weight: 600; }
ul { margin: 0; padding: 0 0 0 1.1rem; }
li { white-space: pre-wrap; overflow-wrap: anywhere; font: 12.5px/1.4 ui-monospace, monospace; }
button { flex: none; min-width: 2rem; min-height: 2rem; font: 600 18px/1 system-ui, sans-serif;
  color: inherit; background: transparent; border: 1px solid currentColor; border-radius: 4px;
  cursor: pointer; }
button:focus-visible { outline: 2px solid currentColor; outline-offset: 2px; }
@media print { :host { display: none; } }
)css";

// warningsBanner fills three placeholders: @LINES@ takes a whole array, while @PATH@ and @STYLE@
// stand inside quotes. Warnings are set through textContent, so markup in them shows as text.
// Dismissing stores the joined warnings in sessionStorage under the page's path: the same list
// stays hidden on reload in that tab, a changed one shows again. Storage access may throw, as when
// it is blocked; the empty catches let the banner show and close all the same. The host is
// appended to document.body, so the script has to run where the body exists.
constexpr std::string_view kScript = R"js(<script>
(() => {
  const lines = @LINES@;
  const key = "quirel-warnings:" + "@PATH@";
  const seen = lines.join("\n");
  try { if (sessionStorage.getItem(key) === seen) return; } catch {}
  const host = document.createElement("div");
  host.id = "quirel-warnings";
  const root = host.attachShadow({mode: "open"});
  const style = document.createElement("style");
  style.textContent = "@STYLE@";
  const box = document.createElement("section");
  box.setAttribute("role", "status");
  box.setAttribute("aria-label", "Warnings");
  const text = document.createElement("div");
  const title = document.createElement("h2");
  title.textContent = lines.length === 1 ? "1 warning while rendering"
                                         : lines.length + " warnings while rendering";
  const list = document.createElement("ul");
  for (const line of lines) {
    const item = document.createElement("li");
    item.textContent = line;
    list.append(item);
  }
  text.append(title, list);
  const close = document.createElement("button");
  close.type = "button";
  close.textContent = "\u00d7";
  close.setAttribute("aria-label", "Dismiss warnings");
  close.title = "Dismiss warnings";
  close.addEventListener("click", () => {
    try { sessionStorage.setItem(key, seen); } catch {}
    host.remove();
  });
  box.append(text, close);
  root.append(style, box);
  const scheme = () => {
    const page = document.documentElement.dataset.colorScheme;
    host.dataset.scheme = page || (matchMedia("(prefers-color-scheme: dark)").matches
                                   ? "dark" : "light");
  };
  scheme();
  new MutationObserver(scheme).observe(document.documentElement,
                                       {attributes: true, attributeFilter: ["data-color-scheme"]});
  document.body.append(host);
})();
</script>
)js";

// Replaces the first occurrence only, and leaves the text alone when there is none.
void replaceOnce(std::string& text, std::string_view what, std::string_view with) {
  size_t at = text.find(what);
  if (at != std::string::npos) text.replace(at, what.size(), with);
}

}  // namespace

std::string warningsBanner(const std::vector<std::string>& warnings, std::string_view urlPath) {
  if (warnings.empty()) return {};
  std::string lines = "[";
  for (const std::string& line : warnings) {
    // The opening bracket makes the size 1, so a larger size means an entry is already there.
    // Warnings a and b give ["a", "b"].
    if (lines.size() > 1) lines += ", ";
    lines += '"';
    page::escape::jsString(line, lines);
    lines += '"';
  }
  lines += ']';
  std::string path;
  page::escape::jsString(urlPath, path);
  std::string style;
  page::escape::jsString(kStyle, style);

  std::string script(kScript);
  // Filled from the last placeholder in the template to the first. Each search then meets its own
  // placeholder before any text put in earlier, so a path or warning that happens to contain such
  // a marker is not mistaken for one.
  replaceOnce(script, "@STYLE@", style);
  replaceOnce(script, "@PATH@", path);
  replaceOnce(script, "@LINES@", lines);
  return script;
}

}  // namespace quirel::serve
