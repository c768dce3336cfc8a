// The checker readers' makers use, over the e-books of the examples: no
// error and no warning.
#include <gtest/gtest.h>

#include "cli_fixture.h"

namespace quirel::e2e {
namespace {

const std::string kExamples = std::string(QUIREL_SOURCE_DIR) + "/examples";

class EpubCheck : public Cli {
 protected:
  // The book made by running quirel in `folder` of the examples.
  void make(const std::string& folder, const std::vector<std::string>& args) {
    const Finished run = runProgram(QUIREL_BINARY, args, kExamples + "/" + folder, env);
    ASSERT_EQ(run.status, 0) << run.err;
  }
  ::testing::AssertionResult passes(const std::string& book) {
    const Finished check = runProgram(
        "/usr/bin/java", {"-jar", "/usr/share/java/epubcheck.jar", (dir / book).string()},
        dir.string(), env);
    if (check.status == 0 &&
        check.out.find("No errors or warnings detected") != std::string::npos &&
        check.err.find("WARNING") == std::string::npos) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << book << " (status " << check.status << "):\n"
                                         << check.out << check.err;
  }
};

TEST_F(EpubCheck, TheDemoTalk) {
  make("talk", {"render", "--epub", "-o", dir.string(), "talk.md"});
  EXPECT_TRUE(passes("talk.epub"));
}

TEST_F(EpubCheck, TheHandbookInBothModes) {
  for (const std::string mode : {"separated", "combined"}) {
    make("handbook", {"bind", "--epub", "-m", mode, "-o", (dir / mode).string(), "_index.md"});
    EXPECT_TRUE(passes(mode + "/index.epub")) << mode;
  }
}

}  // namespace
}  // namespace quirel::e2e
