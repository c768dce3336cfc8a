#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

namespace quirel::test_support {

// An empty folder of the running test's own, named after this process and the
// test so that tests running side by side, or two runs at once, never share one.
inline std::filesystem::path makeScratchDir(std::string_view prefix) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = "quirel-" + std::string(prefix) + "-" + std::to_string(::getpid()) + "-" +
                     test->test_suite_name() + "-" + test->name();
  std::replace(name.begin(), name.end(), '/', '_');  // parameterised tests
  const auto dir = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace quirel::test_support
