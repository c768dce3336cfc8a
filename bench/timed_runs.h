#pragma once

// The loop the whole-program benchmarks share: one iteration per run of the
// built program, timed by the run's own wall clock.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "process.h"

namespace quirel::bench {

// Runs the program with `args` in `cwd` once per iteration; `after` may add
// counters once a run has succeeded.
template <typename After>
void timeRuns(benchmark::State& state, std::vector<std::string> args, const std::string& cwd,
              After after) {
  args.insert(args.begin(), QUIREL_BINARY);
  for (auto _ : state) {
    auto finished = runProcess(args, cwd);
    if (finished.status != 0) {
      state.SkipWithError("quirel failed");
      break;
    }
    state.SetIterationTime(finished.seconds);
    state.counters["peak_MiB"] = static_cast<double>(finished.peakKiB) / 1024.0;
    after(state);
  }
}

}  // namespace quirel::bench
