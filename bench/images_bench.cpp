/*
 * Times quirel::images::preEncodeImages on a document full of image references, once with files on
 * disk and once with addresses served by a loopback server. Each benchmark prepares its images and
 * parses its document before the loop, so an iteration covers only collecting and encoding the
 * images. Both also report the peak memory of the process.
 */
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "../tests/images/loopback_server.h"
#include "images/images.h"
#include "log/log.h"
#include "markdown/parse.h"

namespace {

namespace fs = std::filesystem;

// Linux gives ru_maxrss in KiB, hence the single division. It is a high-water mark for the whole
// process and never falls, so a benchmark that runs later also shows any higher peak reached
// before it.
double peakRssMegabytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A scratch directory removed again when the benchmark ends.
struct ScratchDirectory {
  fs::path path;
  ScratchDirectory() {
    std::string pattern = (fs::temp_directory_path() / "images-bench-XXXXXX").string();
    // If mkdtemp fails, path stays empty and the destructor removes nothing.
    if (::mkdtemp(pattern.data())) path = pattern;
  }
  ~ScratchDirectory() {
    // With an error code, remove_all reports a failure there and does not throw out of the
    // destructor.
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
};

// 200 images of 100 KB each beside the document, embedded as they are.
void BM_PreEncodeLocalImages(benchmark::State& state) {
  ScratchDirectory scratch;
  // The fixed seed gives the same image bytes in every run.
  std::mt19937 random(7);
  std::string document;
  std::string bytes(100 * 1024, '\0');
  for (int i = 0; i < 200; ++i) {
    for (char& c : bytes) c = static_cast<char>(random());
    const std::string name = "figure" + std::to_string(i) + ".png";
    std::ofstream(scratch.path / name, std::ios::binary) << bytes;
    document += "![figure " + std::to_string(i) + "](" + name + ")\n\n";
  }
  const auto tree = quirel::markdown::parse(document, quirel::markdown::Syntax::WithFootnotes);
  const std::string documentPath = (scratch.path / "talk.md").string();
  size_t total = 0;
  for (auto _ : state) {
    const auto images = quirel::images::preEncodeImages(*tree, documentPath);
    // Reset on each pass, so the counter shows the size of one set of images and not the sum over
    // iterations.
    total = 0;
    for (const auto& [reference, uri] : images) total += uri.size();
    benchmark::DoNotOptimize(total);
  }
  state.counters["uri_mb"] = static_cast<double>(total) / (1024.0 * 1024.0);
  state.counters["peak_rss_mb"] = peakRssMegabytes();
}
BENCHMARK(BM_PreEncodeLocalImages)->Unit(benchmark::kMillisecond);

// 50 web images from a loopback server that answers each after 200 ms.
void BM_PreEncodeRemoteImages(benchmark::State& state) {
  // HTTP clients commonly take a proxy from these variables, which could send the loopback
  // requests elsewhere.
  for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(name);
  quirel::testing::LoopbackServer server(
      [](const std::string& target) {
        quirel::testing::HttpResponse response;
        // The body begins with the requested path, so each photo has different content. Fetched
        // one after another, 50 answers at 200 ms would take at least 10 s; a shorter iteration
        // shows requests overlapping.
        response.body = "image at ";
        response.body += target;
        response.body.append(20 * 1024, 'x');
        response.delay = std::chrono::milliseconds(200);
        return response;
      },
      50 * 20, std::chrono::seconds(120));
  std::string document;
  for (int i = 0; i < 50; ++i) {
    document +=
        "![](" + server.url("/remote/photo" + std::to_string(i) + ".jpg?size=large") + ")\n\n";
  }
  const auto tree = quirel::markdown::parse(document, quirel::markdown::Syntax::WithFootnotes);
  for (auto _ : state) {
    const auto images = quirel::images::preEncodeImages(*tree, "talk.md");
    if (images.size() != 50) state.SkipWithError("not every remote image arrived");
  }
  state.counters["peak_rss_mb"] = peakRssMegabytes();
}
BENCHMARK(BM_PreEncodeRemoteImages)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
