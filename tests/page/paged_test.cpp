/*
 * Checks how the paged polyfill is packed into its loader script: compressed with gzip, encoded as
 * Base64 and put in place of a marker. Built-in and override polyfills go through loadPagedScript,
 * and a helper cuts the packed text back out for comparison. The replacement itself is tested
 * through pagedScript with tiny inputs.
 */
#include "page/paged.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/base64.h"
#include "common/gzip.h"
#include "gunzip.h"
#include "log/log.h"
#include "page/builtin_files.h"
#include "scratch_dir.h"

namespace quirel::page {
namespace {

namespace fs = std::filesystem;

// The Base64 text between the quotes that the marker stood in.
std::string packedPart(std::string_view script) {
  // Finds the marker's offset and the length of what follows it, checks that the script keeps both
  // ends of the loader, and returns what lies between. In the small example at the end of the
  // file, 3 characters precede the marker and 5 follow it, so of 12 characters 12 - 3 - 5 = 4
  // remain.
  std::string_view loader = *readBuiltin("assets/scripts/paged.loader.js");
  std::size_t at = loader.find("QUIREL-PACKED-POLYFILL");
  std::size_t tail = loader.size() - at - std::string_view("QUIREL-PACKED-POLYFILL").size();
  EXPECT_EQ(script.substr(0, at), loader.substr(0, at));
  EXPECT_EQ(script.substr(script.size() - tail), loader.substr(loader.size() - tail));
  return std::string(script.substr(at, script.size() - at - tail));
}

class PagedScript : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = quirel::test_support::makeScratchDir("paged");
    log::resetForTesting();
    log::captureForTesting(&log_);
  }
  void TearDown() override {
    log::resetForTesting();
    fs::remove_all(dir_);
  }

  fs::path dir_;
  std::string log_;
};

TEST_F(PagedScript, TheBuiltInPolyfillTravelsPacked) {
  auto script = loadPagedScript("");
  ASSERT_TRUE(script) << script.error().message;
  EXPECT_EQ(packedPart(*script), base64Encode(*readBuiltin("assets/scripts/paged.polyfill.js.gz")));
  // Unpacks the built-in file to make sure that it holds the polyfill and not merely some bytes
  // that encode consistently.
  auto polyfill = test_support::gunzip(*readBuiltin("assets/scripts/paged.polyfill.js.gz"));
  ASSERT_TRUE(polyfill);
  EXPECT_NE(polyfill->find("PagedPolyfill"), std::string::npos);
  EXPECT_EQ(script->find("QUIREL-PACKED-POLYFILL"), std::string::npos);
  EXPECT_EQ(log_, "");
}

TEST_F(PagedScript, AnOverrideIsPackedTheSameWay) {
  std::string path = (dir_ / "paged.js").string();
  std::ofstream(path, std::ios::binary) << "window.PagedPolyfill = {preview() {}};\n";
  auto script = loadPagedScript(path);
  ASSERT_TRUE(script) << script.error().message;
  // The override is plain JavaScript, so it is compressed first, whereas the built-in file is
  // already stored compressed.
  EXPECT_EQ(packedPart(*script),
            base64Encode(*gzipCompress("window.PagedPolyfill = {preview() {}};\n")));
  EXPECT_EQ(log_, "");

  auto missing = loadPagedScript((dir_ / "missing.js").string());
  ASSERT_TRUE(missing);
  // A missing override is no error: the result equals the built-in script, and a warning names the
  // file.
  EXPECT_EQ(*missing, *loadPagedScript(""));
  EXPECT_NE(log_.find("override asset not found, using embedded"), std::string::npos) << log_;
  EXPECT_NE(log_.find("missing.js"), std::string::npos) << log_;
}

TEST(PagedLoader, NeedsItsMarker) {
  // "eHl6" is the Base64 form of "xyz"; the text around the marker, quotes included, is kept.
  EXPECT_EQ(*pagedScript("a='QUIREL-PACKED-POLYFILL';b()", "xyz"), "a='eHl6';b()");
  auto broken = pagedScript("a='';b()", "xyz");
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().message,
            "assets/scripts/paged.loader.js: the polyfill's marker is missing");
}

}  // namespace
}  // namespace quirel::page
