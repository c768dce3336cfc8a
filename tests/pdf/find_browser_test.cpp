/*
 * Builds a small tree of browser files in a scratch folder and checks which one findBrowser picks
 * for a configured name and a colon-separated search path. The files placed first fix every
 * expected path and error in the case table, so tree and table have to change together. A case
 * expects either a path or an error message, and the loop branches on which of the two it gives.
 */
#include "pdf/find_browser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scratch_dir.h"

namespace quirel::pdf {
namespace {

namespace fs = std::filesystem;

TEST(FindBrowser, ConfiguredPathThenKnownNamesInSearchOrder) {
  const fs::path dir = test_support::makeScratchDir("pdf");
  auto place = [&](const std::string& name, fs::perms perms) {
    // An output stream creates the file but not its folders, so the parent comes first.
    fs::create_directories((dir / name).parent_path());
    std::ofstream(dir / name) << "#!/bin/sh\n";
    fs::permissions(dir / name, perms);
    return (dir / name).string();
  };
  const auto exec = fs::perms::owner_all;
  const auto plain = fs::perms::owner_read | fs::perms::owner_write;
  const std::string chrome = place("b/google-chrome", exec);
  const std::string chromium = place("c/chromium", exec);
  const std::string stable = place("c/google-chrome-stable", exec);
  place("a/chromium", plain);                          // not executable: passed over
  fs::create_directories(dir / "a/chromium-browser");  // a folder: passed over
  const std::string mine = place("d/my-browser", exec);
  const std::string a = (dir / "a").string(), b = (dir / "b").string(), c = (dir / "c").string(),
                    d = (dir / "d").string();

  struct Case {
    std::string configured;
    std::string searchPath;
    std::string found;  // empty: an error
    std::string error;
  };
  const std::string noBrowser(kNoBrowserMessage);
  // In the first case b/google-chrome stands earlier in the path than c/chromium, yet chromium
  // wins. With a::d nothing is found, although d holds an executable: my-browser is not a known
  // name and counts only when configured. A configured path that fails is an error even though c
  // would offer a browser.
  const Case cases[] = {
      {"", a + ":" + b + ":" + c, chromium, ""},  // the order of names comes first
      {"", a + ":" + b, chrome, ""},
      {"", c + ":" + b, chromium, ""},
      {"", "", "", noBrowser},
      {"", a + "::" + d, "", noBrowser},
      {mine, "", mine, ""},
      {"my-browser", a + ":" + d, mine, ""},
      {(dir / "a/chromium").string(), c, "",
       "browser_path \"" + (dir / "a/chromium").string() + "\" is not an executable file"},
      {"missing-browser", c, "", "browser_path \"missing-browser\" is not an executable file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.configured + " | " + c.searchPath);
    Result<std::string> found = findBrowser(c.configured, c.searchPath);
    if (c.found.empty()) {
      ASSERT_FALSE(found);
      EXPECT_EQ(found.error().message, c.error);
    } else {
      ASSERT_TRUE(found) << found.error().message;
      EXPECT_EQ(*found, c.found);
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace quirel::pdf
