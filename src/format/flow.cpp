#include "format/flow.h"

#include <algorithm>
#include <array>

namespace quirel::format {
namespace {

struct NamedFlow {
  std::string_view name;
  Flow flow;
};

// Sorted by name for the binary search.
constexpr std::array<NamedFlow, 49> kInLine = {{
    {"a", Flow::Transparent},    {"abbr", Flow::Transparent},   {"audio", Flow::Boxed},
    {"b", Flow::Transparent},    {"bdi", Flow::Transparent},    {"bdo", Flow::Transparent},
    {"big", Flow::Transparent},  {"button", Flow::Boxed},       {"canvas", Flow::Boxed},
    {"cite", Flow::Transparent}, {"code", Flow::Transparent},   {"data", Flow::Transparent},
    {"del", Flow::Transparent},  {"dfn", Flow::Transparent},    {"em", Flow::Transparent},
    {"embed", Flow::Void},       {"font", Flow::Transparent},   {"i", Flow::Transparent},
    {"iframe", Flow::Boxed},     {"img", Flow::Void},           {"input", Flow::Void},
    {"ins", Flow::Transparent},  {"kbd", Flow::Transparent},    {"label", Flow::Transparent},
    {"mark", Flow::Transparent}, {"math", Flow::Boxed},         {"meter", Flow::Boxed},
    {"object", Flow::Boxed},     {"output", Flow::Transparent}, {"picture", Flow::Boxed},
    {"progress", Flow::Boxed},   {"q", Flow::Transparent},      {"s", Flow::Transparent},
    {"samp", Flow::Transparent}, {"select", Flow::Boxed},       {"small", Flow::Transparent},
    {"span", Flow::Transparent}, {"strike", Flow::Transparent}, {"strong", Flow::Transparent},
    {"sub", Flow::Transparent},  {"sup", Flow::Transparent},    {"svg", Flow::Boxed},
    {"textarea", Flow::Boxed},   {"time", Flow::Transparent},   {"tt", Flow::Transparent},
    {"u", Flow::Transparent},    {"var", Flow::Transparent},    {"video", Flow::Boxed},
    {"wbr", Flow::Void},
}};

static_assert(std::ranges::is_sorted(kInLine, {}, &NamedFlow::name));

// The elements whose edges end a line of text, and those that show nothing
// (the head and its content); sorted for the binary search.
constexpr std::array<std::string_view, 68> kBlocks = {
    "address", "area",     "article", "aside",    "base",       "blockquote", "body",     "br",
    "caption", "center",   "col",     "colgroup", "dd",         "details",    "dialog",   "dir",
    "div",     "dl",       "dt",      "fieldset", "figcaption", "figure",     "footer",   "form",
    "frame",   "frameset", "h1",      "h2",       "h3",         "h4",         "h5",       "h6",
    "head",    "header",   "hgroup",  "hr",       "html",       "legend",     "li",       "link",
    "main",    "menu",     "meta",    "nav",      "noscript",   "ol",         "optgroup", "option",
    "p",       "param",    "pre",     "script",   "search",     "section",    "source",   "style",
    "summary", "table",    "tbody",   "td",       "template",   "tfoot",      "th",       "thead",
    "title",   "tr",       "track",   "ul",
};

static_assert(std::ranges::is_sorted(kBlocks));

}  // namespace

Flow flowOf(std::string_view name) {
  const auto found = std::ranges::lower_bound(kInLine, name, {}, &NamedFlow::name);
  if (found != kInLine.end() && found->name == name) return found->flow;
  if (std::ranges::binary_search(kBlocks, name)) return Flow::Block;
  // A custom element, or one this list does not know, is laid out in the
  // line like a span: a line break added next to it would show as a blank.
  return Flow::Transparent;
}

}  // namespace quirel::format
