/*
 * Measures what a page costs in memory, split in two: running the index template over a large
 * body, and the setup before it. pageData() fills the record from synthetic markup and the
 * built-in assets, and toValue() turns that record into the view the template reads. Work that
 * isn't being measured stays in front of each timing loop.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "page/assets.h"
#include "page/builtin_files.h"
#include "page/fonts.h"
#include "page/paged.h"
#include "page/presentation.h"
#include "page/template.h"

namespace {

using namespace quirel::page;

// About 2 MB of body markup, the size of a long document with its images.
std::string largeBody() {
  std::string body;
  // The size is tested before each round, so the text ends on a whole part and overshoots the 2
  // MiB by less than one part.
  for (int i = 0; body.size() < 2 * 1024 * 1024; ++i) {
    body += "<h2 id=\"part-" + std::to_string(i) + "\">Part " + std::to_string(i) + "</h2>\n";
    body +=
        "<p>Lorem ipsum dolor sit amet, <em>consectetur</em> adipiscing elit, sed do eiusmod "
        "tempor incididunt ut labore et dolore magna aliqua.</p>\n";
    body += "<pre><code>int main() { return 0; }</code></pre>\n";
  }
  return body;
}

presentationData pageData() {
  presentationData data;
  data.FrontMatter.Title = "A long document";
  data.FrontMatter.Author = "Someone";
  data.Body = largeBody();
  data.ToC = "<div class=\"toc\"><h1>A long document</h1></div>";
  data.Footnotes = "<ol><li id=\"footnote-1\">A note.</li></ol>";
  data.BaseStyle = inlineFonts(*readBuiltin("assets/styles/base.css"));
  data.OutputStyle = std::string(*readBuiltin("assets/styles/web.css")) +
                     std::string(*readBuiltin("assets/styles/print.css"));
  data.Paged = *loadPagedScript("");
  data.Script = *readBuiltin("assets/scripts/script.js");
  return data;
}

void BM_ExecuteIndex(benchmark::State& state) {
  auto set = builtinTemplates();
  auto data = pageData();
  // Set, data and view are made once, so the loop times executeTemplate() alone.
  auto view = toValue(data);
  for (auto _ : state) {
    auto page = executeTemplate(*set, "index", view);
    benchmark::DoNotOptimize(page);
  }
  // Only body bytes count towards the rate; styles, scripts and fonts in the page are left out.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(data.Body.size()));
}
BENCHMARK(BM_ExecuteIndex)->Unit(benchmark::kMillisecond);

// Everything a page costs before the body: parsing the templates and
// inlining the fonts, which happen anew for every page.
void BM_TemplatesAndFonts(benchmark::State& state) {
  auto base = *readBuiltin("assets/styles/base.css");
  for (auto _ : state) {
    auto set = builtinTemplates();
    auto css = inlineFonts(base);
    benchmark::DoNotOptimize(set);
    benchmark::DoNotOptimize(css);
  }
}
BENCHMARK(BM_TemplatesAndFonts)->Unit(benchmark::kMillisecond);

}  // namespace
