#include <sys/stat.h>

#include "cli_fixture.h"

namespace quirel::e2e {
namespace {

// How often each of `names` was opened, from a log of `strace -e trace=open,openat`.
std::map<std::string, int> openings(const std::string& log, const std::vector<std::string>& names) {
  std::map<std::string, int> counts;
  for (const std::string& name : names) counts[name] = 0;
  for (const std::string& line : splitLines(log)) {
    if (line.find("open") == std::string::npos) continue;
    for (const std::string& name : names) {
      if (line.find("\"" + name + "\"") != std::string::npos) ++counts[name];
    }
  }
  return counts;
}

class OpenOnce : public Cli {
 protected:
  // The run under strace, its log in trace.txt; skipped where this machine
  // does not let a process be traced.
  Finished traced(const std::vector<std::string>& args) {
    struct stat st {};
    if (::stat("/usr/bin/strace", &st) != 0) return {};
    std::vector<std::string> all = {"-f", "-e",        "trace=open,openat",
                                    "-o", "trace.txt", QUIREL_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    // The leak checker of a sanitizer build cannot run under a tracer.
    std::map<std::string, std::string> tracedEnv = env;
    tracedEnv["ASAN_OPTIONS"] = "detect_leaks=0";
    return runProgram("/usr/bin/strace", all, dir.string(), tracedEnv);
  }
};

TEST_F(OpenOnce, RenderOpensTheDocumentAndItsImageOnce) {
  write("talk.md",
        "---\ntitle: Shapes\n---\n# Shapes\n\n![A square](square.svg)\n\n"
        "See [the top](#shapes) and [the square](square.svg).\n");
  write("square.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">"
        "<rect width=\"4\" height=\"4\"/></svg>\n");
  Finished r = traced({"render", "talk.md"});
  if (!exists("trace.txt")) GTEST_SKIP() << "strace cannot trace here: " << r.err;
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(exists("talk.html"));
  const std::map<std::string, int> expected = {{"talk.md", 1}, {"square.svg", 1}};
  EXPECT_EQ(openings(read("trace.txt"), {"talk.md", "square.svg"}), expected);
}

}  // namespace
}  // namespace quirel::e2e
