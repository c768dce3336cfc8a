/*
 * Measures how fast quirel::format::format works through one large HTML page held in memory. Three
 * generators supply the stylesheet, the script and the body markup, and page() joins them into a
 * complete document. That happens once, before the timed loop, so every iteration formats the same
 * string. Nothing in the generators is random, which keeps the input identical from one run to the
 * next.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "format/format.h"

namespace {

// About 900 KB of indented script, the size of the embedded paging polyfill.
std::string scriptText() {
  std::string text = "\n";
  // The size is tested before each function is added, so the text ends after a complete function,
  // slightly above the limit, with its braces balanced. The counter makes each function differ
  // from the others.
  for (int i = 0; text.size() < 900'000; ++i) {
    text += "  function handler" + std::to_string(i) + "(event, options) {\n";
    text += "    const target = event.target.closest(\"[data-id]\");\n";
    text += "    if (!target || options.skip) {\n";
    text += "      return null;\n";
    text += "    }\n";
    text += "    return target.dataset.id + \"-\" + " + std::to_string(i) + ";\n";
    text += "  }\n";
  }
  return text;
}

// About 800 KB of stylesheet text: the base, web and print styles with fonts.
std::string styleText() {
  std::string text = "\n";
  for (int i = 0; text.size() < 800'000; ++i) {
    text += "    .block-" + std::to_string(i) + " > p:not(.notes) {\n";
    text += "        margin: 0 auto 1.2em;\n";
    text += "        color: var(--text-colour);\n";
    text += "        font-family: \"Open Sans\", sans-serif;\n";
    text += "    }\n";
  }
  return text;
}

// A body as the node renderer writes it: one element after another, blocks
// separated by line breaks, inline markup inside paragraphs.
std::string bodyText(int sections) {
  std::string body;
  for (int s = 0; s < sections; ++s) {
    const std::string n = std::to_string(s);
    body += "<h2 id=\"section-" + n + "\">Section " + n + "</h2>\n";
    for (int p = 0; p < 4; ++p) {
      body += "<p>Some plain words about part " + n +
              " with <em>one emphasised</em> word, <strong>strong text</strong>, "
              "<code>inline code</code> and <a href=\"#section-" +
              n + "\">a link</a>.</p>\n";
    }
    body += "<p>A link to <a href=\"https://example.com/a/rather/long/address/" + n +
            "\">somewhere far away</a> and<br>\na line break.</p>\n";
    // The third item holds a list of its own, so the formatter meets a block nested inside an item
    // that began with plain text.
    body +=
        "<ul>\n<li>first item</li>\n<li>second <em>item</em></li>\n<li>third item\n<ul>\n"
        "<li>nested</li>\n</ul>\n</li>\n</ul>\n";
    body +=
        "<table>\n<thead>\n<tr>\n<th>Name</th>\n<th>Value</th>\n</tr>\n</thead>\n<tbody>\n"
        "<tr>\n<td>alpha</td>\n<td>1</td>\n</tr>\n<tr>\n<td>beta</td>\n<td>2</td>\n</tr>\n"
        "</tbody>\n</table>\n";
    // White space inside pre is content: the line break between the two outer spans and the indent
    // before "return" belong to the shown code, unlike the breaks between the blocks around it.
    body +=
        "<pre style=\"color:#1f2328;background-color:#fff;\"><code>"
        "<span style=\"display:flex;\"><span style=\"color:#cf222e\">int</span><span> x = " +
        n +
        ";</span></span>\n"
        "<span style=\"display:flex;\"><span>  return x;</span></span>\n</code></pre>\n";
    body += "<blockquote>\n<p>A quoted paragraph.</p>\n</blockquote>\n";
  }
  return body;
}

// Style and script alone make up at least 1.7 million bytes, so the result depends heavily on how
// the formatter treats embedded text. The script element stands after the closing body tag, so
// markup follows the body too.
std::string page() {
  return "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"UTF-8\">\n"
         "<title>quirel | benchmark</title>\n<style>" +
         styleText() + "</style>\n<script>window.PagedConfig = { auto: false };</script>\n" +
         "</head>\n<body onload=\"init()\">\n<div class=\"progress\"></div>\n<header></header>\n"
         "<main>\n<div class=\"content\">\n" +
         bodyText(600) +
         "</div>\n<div class=\"footnotes\" id=\"footnotes\"></div>\n</main>\n"
         "<div id=\"board\" class=\"invisible\"><textarea></textarea></div>\n</body>\n<script>" +
         scriptText() + "</script>\n</html>\n";
}

void formatPage(benchmark::State& state) {
  const std::string html = page();
  // The formatted string is destroyed at the end of each pass, so freeing it is part of the
  // measured time.
  for (auto _ : state) {
    std::string formatted = quirel::format::format(html);
    benchmark::DoNotOptimize(formatted);
  }
  // The rate counts bytes of input, not of formatted output, so it stays comparable if the
  // formatter starts to write more or less white space.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(html.size()));
  state.counters["page_bytes"] = static_cast<double>(html.size());
}
BENCHMARK(formatPage)->Unit(benchmark::kMillisecond);

}  // namespace
