// Binding a generated collection of 100 sections of about 20 KB each, in
// both modes, as a user runs it: wall time and peak memory of the process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "process.h"

namespace {

namespace fs = std::filesystem;

// Chapters are added whole and the size is tested only before each one, so a section ends a little
// above 20 KiB, never inside a table or fence. The chapter number doubles as the footnote label,
// which keeps labels unique within a section. They start again at [^0] in the next section, so all
// 100 sections share labels.
std::string sectionText(int n) {
  std::string text = "---\ntitle: Section " + std::to_string(n) + "\nauthor: Bench\n---\n\n";
  text += "# Section " + std::to_string(n) + "\n\n";
  for (int chapter = 0; text.size() < 20 * 1024; ++chapter) {
    text += "## Chapter " + std::to_string(chapter) + "\n\n";
    text += "Some *running* text with a [link](https://example.org/" + std::to_string(chapter) +
            ") and **strong** words, and a footnote.[^" + std::to_string(chapter) + "]\n\n";
    text += "- one item\n- two items with `code`\n  1. nested\n\n";
    text += "| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n\n";
    text += "```text\nplain block " + std::to_string(chapter) + "\n```\n\n";
    text +=
        "### Detail\n\nLorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod "
        "tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.\n\n";
    text +=
        "[^" + std::to_string(chapter) + "]: Footnote text " + std::to_string(chapter) + ".\n\n";
  }
  return text;
}

const std::string& collection() {
  static const std::string folder = [] {
    // mkdtemp writes the chosen name over the six X characters, so this must be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/quirel-bind-bench-XXXXXX";
    std::string dir = mkdtemp(pattern);
    // The stream closes when the lambda returns, so the whole index is on disk before the first
    // bind starts.
    std::ofstream index(dir + "/_index.md");
    index << "---\ntitle: Bench\ncollection_title: Bench\n---\n\n";
    for (int n = 1; n <= 100; ++n) {
      std::string name = "section_" + std::to_string(n) + ".md";
      std::ofstream(dir + "/" + name) << sectionText(n);
      index << "- [Section " << n << "](" << name << ")\n";
    }
    return dir;
  }();
  return folder;
}

// The collection is made before the loop, and only the seconds reported for the child process
// count as iteration time. The memory counter is overwritten on each pass, so the last run's peak
// is what gets reported.
void bind(benchmark::State& state, const char* mode) {
  const std::string& dir = collection();
  for (auto _ : state) {
    auto run = quirel::bench::runProcess({QUIREL_BINARY, "bind", "-m", mode, "_index.md"}, dir);
    if (run.status != 0) {
      state.SkipWithError("quirel bind failed");
      break;
    }
    state.SetIterationTime(run.seconds);
    state.counters["peak_MiB"] = static_cast<double>(run.peakKiB) / 1024.0;
  }
}

void BM_BindSeparated(benchmark::State& state) {
  bind(state, "separated");
}
void BM_BindCombined(benchmark::State& state) {
  bind(state, "combined");
}

BENCHMARK(BM_BindSeparated)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BindCombined)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
