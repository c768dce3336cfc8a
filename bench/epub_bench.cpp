// The demo talk and the handbook as e-books, as a user makes them: wall time
// of the whole run, and the size of the book written.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "timed_runs.h"

namespace {

const std::string kExamples = std::string(QUIREL_SOURCE_DIR) + "/examples";

const std::string& outputFolder() {
  static const std::string folder = quirel::bench::makeScratchFolder("epub");
  return folder;
}

// Every run writes into the scratch folder: render through -o, bind (which
// writes into the working directory) by running there.
void run(benchmark::State& state, std::vector<std::string> args, const std::string& book) {
  const std::string& cwd = outputFolder();
  quirel::bench::timeRuns(state, std::move(args), cwd, [&](benchmark::State& timed) {
    timed.counters["book_KiB"] =
        static_cast<double>(std::filesystem::file_size(cwd + "/" + book)) / 1024.0;
  });
}

void BM_TalkEpub(benchmark::State& state) {
  run(state, {"render", "--epub", "-o", outputFolder(), kExamples + "/talk/talk.md"}, "talk.epub");
}
void BM_HandbookEpub(benchmark::State& state) {
  run(state, {"bind", "--epub", kExamples + "/handbook/_index.md"}, "index.epub");
}
void BM_HandbookCombinedEpub(benchmark::State& state) {
  run(state, {"bind", "-m", "combined", "--epub", kExamples + "/handbook/_index.md"}, "index.epub");
}

BENCHMARK(BM_TalkEpub)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_HandbookEpub)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_HandbookCombinedEpub)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace
