// The demo talk and the combined handbook as PDFs, as a user makes them:
// wall time of the whole run, browser start and layout included, next to
// the same run writing the page only.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "timed_runs.h"

namespace {

const std::string kExamples = std::string(QUIREL_SOURCE_DIR) + "/examples";

const std::string& outputFolder() {
  static const std::string folder = quirel::bench::makeScratchFolder("pdf");
  return folder;
}

// Every run writes into the scratch folder: render through -o, bind (which
// writes into the working directory) by running there.
void run(benchmark::State& state, std::vector<std::string> args) {
  quirel::bench::timeRuns(state, std::move(args), outputFolder(), [](benchmark::State&) {});
}

void BM_TalkPage(benchmark::State& state) {
  run(state, {"render", "-o", outputFolder(), kExamples + "/talk/talk.md"});
}
void BM_TalkPdf(benchmark::State& state) {
  run(state, {"render", "--pdf", "-o", outputFolder(), kExamples + "/talk/talk.md"});
}
void BM_HandbookCombinedPage(benchmark::State& state) {
  run(state, {"bind", "-m", "combined", kExamples + "/handbook/_index.md"});
}
void BM_HandbookCombinedPdf(benchmark::State& state) {
  run(state, {"bind", "-m", "combined", "--pdf", kExamples + "/handbook/_index.md"});
}

BENCHMARK(BM_TalkPage)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_TalkPdf)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_HandbookCombinedPage)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_HandbookCombinedPdf)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
