// Parsing cost on generated documents: the parser alone, the parser plus
// the conversion into the program's own tree, both plus rendering, and
// rendering alone.

#include <benchmark/benchmark.h>
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "common/heap.h"
#include "highlight/module_loader.h"
#include "log/log.h"
#include "markdown/definition_list.h"
#include "markdown/parse.h"
#include "render/html.h"
#include "render/text.h"

namespace {

using namespace quirel;

// The program runs with this heap set-up; so do its measurements.
const bool heapPrepared = [] {
  prepareHeap();
  return true;
}();

// One chapter of a plausible technical document: headings, paragraphs
// with emphasis, links and footnotes, lists, a table, a code block and a
// definition list. Footnote labels are unique per chapter.
std::string chapter(int n) {
  std::string id = std::to_string(n);
  return "## Chapter " + id + " {#chapter-" + id +
         "}\n\n"
         "Some *emphasised* text with a [link](https://example.com/" +
         id + ") and **strong words**, then a footnote[^n" + id +
         "] and `inline code`.\n"
         "A second line continues the paragraph, with www.example.org and ~~old~~ text.\n\n"
         "- first item\n- second item with *emphasis*\n  - nested item\n- third item\n\n"
         "1. one\n2. two\n3. three\n\n"
         "| Name | Value | Note |\n|------|------:|------|\n"
         "| alpha | 1 | first |\n| beta | 2 | second |\n| gamma | 3 | third |\n\n"
         "```cpp\nint main() {\n  return " +
         id +
         ";\n}\n```\n\n"
         "> A quoted remark about chapter " +
         id +
         ".\n\n"
         "Term " +
         id + "\n: its definition\n\n[^n" + id + "]: The footnote of chapter " + id + ".\n\n";
}

std::string document(size_t bytes) {
  std::string text = "# Generated document\n\n";
  for (int n = 1; text.size() < bytes; ++n) text += chapter(n);
  return text;
}

const std::string& documentOf(int64_t megabytes) {
  static const std::string one = document(1u << 20);
  static const std::string ten = document(10u << 20);
  return megabytes == 1 ? one : ten;
}

void quietLog() {
  static const bool quiet = [] {
    log::setupLogger("error");
    return true;
  }();
  (void)quiet;
}

// The parser with the same options and extensions as the program, no
// conversion: the baseline the conversion is measured against.
void BM_ParserOnly(benchmark::State& state) {
  const std::string& text = documentOf(state.range(0));
  markdown::initParser();
  for (auto _ : state) {
    cmark_parser* parser = cmark_parser_new(CMARK_OPT_VALIDATE_UTF8 | CMARK_OPT_FOOTNOTES);
    cmark_parser_attach_syntax_extension(parser, markdown::definitionListExtension());
    for (const char* name : {"table", "strikethrough", "autolink"}) {
      cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
    }
    cmark_parser_feed(parser, text.data(), text.size());
    cmark_node* root = cmark_parser_finish(parser);
    benchmark::DoNotOptimize(root);
    cmark_node_free(root);
    cmark_parser_free(parser);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The code blocks of a tree as the renderer hands them to the highlighter.
std::vector<std::pair<std::string, std::string>> codeBlocksOf(const markdown::Node& root) {
  std::vector<std::pair<std::string, std::string>> blocks;
  markdown::walk(root, [&](const markdown::Node& node) {
    if (node.kind == markdown::NodeKind::CodeBlock) {
      blocks.emplace_back(render::trimSpace(node.literal), render::trimSpace(node.info));
    }
    return markdown::WalkAction::Continue;
  });
  return blocks;
}

// The program's own share of the work against the parser's, each step timed
// on its own in every iteration: the parser (set-up, parse, freeing its tree)
// against the conversion into the program's tree, freeing that tree, and
// generateHTML. The code blocks are plain text; the time the highlighting
// library spends tokenising them (measured by handing the same blocks to it
// in the same iteration) is the library's, not the program's, and is taken
// out of the rendering time. own_share is the median over iterations of own
// time / parser time.
void BM_OwnShareOfParse(benchmark::State& state) {
  std::string text = documentOf(state.range(0));
  for (size_t at = text.find("```cpp"); at != std::string::npos; at = text.find("```cpp", at)) {
    text.replace(at, 6, "```text");
  }
  quietLog();
  markdown::initParser();
  images::EncodedImages noImages;
  const auto blocks = codeBlocksOf(*markdown::parse(text, markdown::Syntax::WithFootnotes));
  const auto& module = highlight::sharedModule();
  if (!module) {
    state.SkipWithError("the highlighter module is missing");
    return;
  }
  using clock = std::chrono::steady_clock;
  auto ms = [](clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  std::vector<double> shares;
  double parseTotal = 0, convertTotal = 0, renderTotal = 0, libraryTotal = 0;
  for (auto _ : state) {
    const auto t0 = clock::now();
    cmark_parser* parser = markdown::newParser(markdown::Syntax::WithFootnotes);
    cmark_parser_feed(parser, text.data(), text.size());
    cmark_node* root = cmark_parser_finish(parser);
    const auto t1 = clock::now();
    auto tree = markdown::convertParsed(root, text);
    const auto t2 = clock::now();
    cmark_node_free(root);
    cmark_parser_free(parser);
    const auto t3 = clock::now();
    std::string html = render::generateHTML(config, *tree, noImages, 0);
    benchmark::DoNotOptimize(html.data());
    const auto t4 = clock::now();
    tree.reset();
    const auto t5 = clock::now();
    for (const auto& [code, language] : blocks) {
      benchmark::DoNotOptimize(highlight::tokenizeWith(*module, code, language));
    }
    const auto t6 = clock::now();
    const double parse = ms(t1 - t0) + ms(t3 - t2);
    const double convert = ms(t2 - t1) + ms(t5 - t4);
    const double library = ms(t6 - t5);
    const double render = ms(t4 - t3) - library;
    shares.push_back((convert + render) / parse);
    parseTotal += parse;
    convertTotal += convert;
    renderTotal += render;
    libraryTotal += library;
  }
  std::sort(shares.begin(), shares.end());
  const double n = static_cast<double>(state.iterations());
  state.counters["parse_ms"] = parseTotal / n;
  state.counters["convert_ms"] = convertTotal / n;
  state.counters["render_ms"] = renderTotal / n;
  state.counters["library_ms"] = libraryTotal / n;
  state.counters["own_share"] = shares.empty() ? 0 : shares[shares.size() / 2];
}

void BM_ParseAndConvert(benchmark::State& state) {
  const std::string& text = documentOf(state.range(0));
  for (auto _ : state) {
    auto tree = markdown::parse(text, markdown::Syntax::WithFootnotes);
    benchmark::DoNotOptimize(tree.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_ParseConvertRender(benchmark::State& state) {
  const std::string& text = documentOf(state.range(0));
  quietLog();
  images::EncodedImages noImages;
  for (auto _ : state) {
    auto tree = markdown::parse(text, markdown::Syntax::WithFootnotes);
    std::string html = render::generateHTML(config, *tree, noImages, 0);
    benchmark::DoNotOptimize(html.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Rendering alone, on a tree parsed once. The second argument 0 keeps the C++
// code blocks, which the highlighting library tokenises; 1 marks them as plain
// text, leaving the program's own rendering work.
void BM_RenderOnly(benchmark::State& state) {
  std::string text = documentOf(state.range(0));
  if (state.range(1) == 1) {
    for (size_t at = text.find("```cpp"); at != std::string::npos; at = text.find("```cpp", at)) {
      text.replace(at, 6, "```text");
    }
  }
  quietLog();
  images::EncodedImages noImages;
  auto tree = markdown::parse(text, markdown::Syntax::WithFootnotes);
  for (auto _ : state) {
    std::string html = render::generateHTML(config, *tree, noImages, 0);
    benchmark::DoNotOptimize(html.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_OwnShareOfParse)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParserOnly)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndConvert)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseConvertRender)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderOnly)->Args({1, 0})->Args({1, 1})->Args({10, 1})->Unit(benchmark::kMillisecond);

}  // namespace
