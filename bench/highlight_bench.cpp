// Code highlighting: 20 blocks in five languages within one process, by the
// built-in engine and by the library-based module it replaced; one long line
// of minified code, which must take time in proportion to its length; and the
// wall time of `quirel render` for a 20 KB document without code against one
// with those 20 blocks, which is where starting the highlighter shows.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>

#include <array>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "highlight/highlight.h"
#include "highlight/module_reference.h"
#include "process.h"

namespace {

// Each pair is a language tag and its code. The tag goes to the highlighters directly and also
// becomes the fence label in document(). Every sample must end with a line break and contain no
// line of three backticks, or the fence written around it there would not close where it should.
const std::array<std::pair<const char*, const char*>, 5> samples = {{
    {"py",
     "import json\n\n\nclass Store:\n    \"\"\"Keeps items by key.\"\"\"\n\n"
     "    def __init__(self, path):\n        self.path = path\n        self.items = {}\n\n"
     "    def load(self):\n        with open(self.path) as f:  # may raise\n"
     "            self.items = json.load(f)\n        return len(self.items) > 0\n"},
    {"mjs",
     "import { readFile } from 'node:fs/promises';\n\n"
     "export async function load(path) {\n  const text = await readFile(path, 'utf8');\n"
     "  // Lines starting with # are comments.\n"
     "  return text.split('\\n').filter((l) => !l.startsWith('#')).map(Number);\n}\n\n"
     "const total = (await load('numbers.txt')).reduce((a, b) => a + b, 0);\n"
     "console.log(`total: ${total}`);\n"},
    {"cpp",
     "#include <string>\n#include <vector>\n\ntemplate <class T>\n"
     "std::vector<T> evens(const std::vector<T>& values) {\n  std::vector<T> out;\n"
     "  for (const T& v : values) {\n    if (v % 2 == 0) out.push_back(v);  // keep\n  }\n"
     "  return out;\n}\n\nint main() { return evens<int>({1, 2, 3, 4}).size() == 2 ? 0 : 1; }\n"},
    {"bash",
     "#!/usr/bin/env bash\nset -euo pipefail\n\nfor f in \"$@\"; do\n"
     "  if [[ -f \"$f\" ]]; then\n    echo \"found $f\" >&2\n    wc -l < \"$f\"\n  else\n"
     "    printf '%s missing\\n' \"$f\"\n  fi\ndone\n"},
    {"rs",
     "use std::collections::HashMap;\n\n/// Counts words.\n"
     "pub fn count(text: &str) -> HashMap<&str, usize> {\n    let mut counts = HashMap::new();\n"
     "    for word in text.split_whitespace() {\n        *counts.entry(word).or_insert(0) += 1;\n"
     "    }\n    counts\n}\n"},
}};

void BM_HighlightTwentyBlocks(benchmark::State& state) {
  // This sum runs over all iterations, so it is passed on below without being multiplied by the
  // iteration count.
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (int block = 0; block < 20; ++block) {
      // Twenty blocks go through the five samples four times; block 7, for example, takes 7 % 5 =
      // 2, the C++ sample.
      const auto& [language, code] = samples[block % samples.size()];
      auto html = quirel::highlight::highlightCode(code, language);
      benchmark::DoNotOptimize(html);
      bytes += std::string_view(code).size();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_HighlightTwentyBlocks)->Unit(benchmark::kMillisecond);

// The same blocks through the library-based module the engine replaced,
// once it is loaded.
void BM_ModuleTwentyBlocks(benchmark::State& state) {
  // Asked before the loop, so a module that cannot be used gives a skipped benchmark instead of a
  // meaningless time.
  if (!quirel::highlight::moduleStatus()) {
    state.SkipWithError("highlighter module unavailable");
    return;
  }
  for (auto _ : state) {
    for (int block = 0; block < 20; ++block) {
      // The same samples in the same order as for the built-in engine, so the two times can be
      // compared directly.
      const auto& [language, code] = samples[block % samples.size()];
      auto html = quirel::highlight::highlightWithModule(code, language);
      benchmark::DoNotOptimize(html);
    }
  }
}
BENCHMARK(BM_ModuleTwentyBlocks)->Unit(benchmark::kMillisecond);

// Minified JavaScript: one line of the given size.
std::string minifiedLine(std::size_t bytes) {
  const std::string piece =
      "function a(b,c){return b+c*2}var d=[1,2,3].map(function(e){return e*2/3});"
      "if(d.length>2&&!x){console.log(\"n=\"+d.join(\",\"),'q',0x1F,/re+g/i)}";
  std::string line;
  while (line.size() < bytes) line += piece;
  // Whole copies overshoot the size, and the cut makes it exact, even in the middle of a token.
  // The piece has 140 characters, so for 40 KiB, 293 copies give 41,020 characters, cut to 40,960;
  // the line then ends with "if(d.l".
  line.resize(bytes);
  return line;
}

void BM_HighlightLongLine(benchmark::State& state) {
  const std::string line = minifiedLine(static_cast<std::size_t>(state.range(0)) * 1024);
  for (auto _ : state) {
    auto html = quirel::highlight::highlightCode(line, "js");
    benchmark::DoNotOptimize(html);
  }
  state.SetBytesProcessed(static_cast<int64_t>(line.size() * state.iterations()));
}
// The argument is in KiB and grows fourfold at each step. Linear work therefore shows as four
// times the time and an unchanged byte rate; a falling rate means the cost grows faster than the
// line.
BENCHMARK(BM_HighlightLongLine)->Arg(40)->Arg(160)->Arg(640)->Unit(benchmark::kMillisecond);

// Both variants stop at the first whole part past 20 KiB. With code, the first 20 parts carry one
// block each and together stay below that limit, so all 20 blocks get in; the remaining parts use
// the filler.
std::string document(bool withCode) {
  std::string text = "---\ntitle: Bench\n---\n\n# Highlighting\n\n";
  for (int part = 0; text.size() < 20 * 1024; ++part) {
    text += "## Part " + std::to_string(part) + "\n\n";
    text +=
        "Some *running* text with **strong** words and `inline code`. Lorem ipsum dolor sit "
        "amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore.\n\n";
    if (withCode && part < 20) {
      const auto& [language, code] = samples[part % samples.size()];
      // The closing fence lands on its own line only because each sample ends with a line break.
      text += std::string("```") + language + "\n" + code + "```\n\n";
    } else {
      text +=
          "- one item\n- two items\n\nMore text to fill the page, about as long as a block "
          "of code would be, so that both documents have the same size and shape.\n\n";
    }
  }
  return text;
}

const std::string& folder() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/quirel-highlight-bench-XXXXXX";
    std::string made = mkdtemp(pattern);
    // Each temporary stream is closed at the end of its statement, so both files are complete
    // before the folder is handed out.
    std::ofstream(made + "/plain.md") << document(false);
    std::ofstream(made + "/code.md") << document(true);
    return made;
  }();
  return dir;
}

// The first call to folder() writes the documents inside the loop, but this does not distort the
// result: the iteration time is the one reported for the child process. The memory counter keeps
// the value of the last run.
void render(benchmark::State& state, const char* file) {
  for (auto _ : state) {
    auto run = quirel::bench::runProcess({QUIREL_BINARY, "render", file}, folder());
    if (run.status != 0) {
      // SkipWithError only marks the benchmark as failed; the break is what leaves the loop.
      state.SkipWithError("quirel render failed");
      break;
    }
    state.SetIterationTime(run.seconds);
    state.counters["peak_MiB"] = static_cast<double>(run.peakKiB) / 1024.0;
  }
}

void BM_RenderWithoutCode(benchmark::State& state) {
  render(state, "plain.md");
}
void BM_RenderWithTwentyBlocks(benchmark::State& state) {
  render(state, "code.md");
}

// Both benchmarks need the same settings, since the figure of interest is the difference between
// them.
BENCHMARK(BM_RenderWithoutCode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_RenderWithTwentyBlocks)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
