// Inputs that once crashed, hung or tripped a sanitizer in a fuzz target,
// replayed through the same entry point. Each lives in
// tests/regression/<target>/; under the sanitizer build a relapse aborts
// the test with the sanitizer's report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../fuzz/entry_points.h"

namespace {

using entryPoint = void (*)(const std::uint8_t*, std::size_t);

// The folder is used twice: as the place of the saved inputs and as the test's name. It therefore
// has to consist of letters, digits and underscores, which is what GoogleTest accepts in a name.
struct fuzzTarget {
  const char* folder;
  entryPoint entry;
};

const fuzzTarget targets[] = {
    {"markdown", quirel::fuzz::markdownToBody},
    {"frontmatter", quirel::fuzz::frontMatter},
    {"settings", quirel::fuzz::settingsFile},
    {"template", quirel::fuzz::templateText},
    {"format", quirel::fuzz::formatHTML},
    {"image_reference", quirel::fuzz::imageReference},
    {"code", quirel::fuzz::codeInLanguage},
    {"served_page", quirel::fuzz::servedPage},
    {"served_request", quirel::fuzz::servedRequest},
};

// A target without a folder yields no cases, and its test passes without running anything.
// Subfolders are skipped.
std::vector<std::filesystem::path> casesOf(const char* folder) {
  const auto dir = std::filesystem::path(QUIREL_SOURCE_DIR) / "tests" / "regression" / folder;
  std::vector<std::filesystem::path> cases;
  if (std::filesystem::is_directory(dir))
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      if (entry.is_regular_file()) cases.push_back(entry.path());
  // Directory iteration has no fixed order; sorting makes runs replay the inputs in the same one.
  std::sort(cases.begin(), cases.end());
  return cases;
}

class FuzzRegression : public testing::TestWithParam<fuzzTarget> {};

TEST_P(FuzzRegression, SavedInputsRunThrough) {
  for (const auto& path : casesOf(GetParam().folder)) {
    SCOPED_TRACE(path.string());
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "cannot read " << path;
    // Read in binary and in full, since a changed byte could miss the case that the input was
    // saved for.
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // The entry point returns nothing to compare, so coming back from it is the whole check.
    GetParam().entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegression, testing::ValuesIn(targets),
                         [](const testing::TestParamInfo<fuzzTarget>& info) {
                           return std::string(info.param.folder);
                         });

}  // namespace
