#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <thread>

#include "process.h"
#include "raw_client.h"
#include "scratch_dir.h"
#include "soak.h"

namespace quirel::e2e {
namespace {

namespace fs = std::filesystem;
using test_support::RawClient;

const std::regex kServing(R"(serving http://127\.0\.0\.1:(\d+)/ \(Ctrl\+C to stop\))");

struct Reply {
  std::string status;  // "200", "404", ...
  std::string body;
};

// The commands run in a fresh folder that is also HOME, with a settings file
// of its own so that nothing is said about a missing one.
class Live : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = test_support::makeScratchDir("live");
    write(".quirel/config.yaml", "log_level: info\n");
    env = {{"HOME", dir.string()}, {"PATH", "/usr/bin:/bin"}};
  }
  void TearDown() override { fs::remove_all(dir); }

  void write(const std::string& name, const std::string& text) {
    fs::path file = dir / name;
    fs::create_directories(file.parent_path());
    // A new file renamed into place, as most editors save: the reader never
    // sees it half written.
    fs::path temporary = file;
    temporary += ".saving";
    std::ofstream(temporary) << text;
    fs::rename(temporary, file);
  }
  std::string read(const std::string& name) {
    std::ifstream in(dir / name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Starts the command and returns the port named on the first line.
  int serve(const std::vector<std::string>& args) {
    startProgram(program, QUIREL_BINARY, args, dir.string(), env);
    auto first = program.waitForLine(std::regex("."));
    EXPECT_TRUE(first) << "no output";
    if (!first) return 0;
    std::smatch match;
    EXPECT_TRUE(std::regex_search(program.lines[0], match, kServing)) << program.lines[0];
    return match.empty() ? 0 : std::stoi(match[1]);
  }

  Reply get(int port, const std::string& path, std::string host = "") {
    if (host.empty()) host = "127.0.0.1:" + std::to_string(port);
    RawClient client(port);
    client.send("GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n");
    client.readUntil("\x01 until closed");
    const std::string& all = client.received;
    size_t head = all.find("\r\n\r\n");
    return {all.substr(9, 3), head == std::string::npos ? "" : all.substr(head + 4)};
  }

  // An event stream for the page, once its first version has arrived.
  std::unique_ptr<RawClient> listen(int port, const std::string& page) {
    auto client = std::make_unique<RawClient>(port);
    client->get("/_quirel/events?path=" + page, "127.0.0.1:" + std::to_string(port));
    EXPECT_TRUE(client->readUntil("data: ")) << client->received;
    EXPECT_TRUE(client->readUntil("\n\n", client->received.find("data: ")));
    return client;
  }
  // Waits for the next change event after what the stream has shown so far.
  static bool nextEvent(RawClient& stream) {
    const size_t seen = stream.received.size();
    return stream.readUntil("data: ", seen, std::chrono::seconds(30)) &&
           stream.readUntil("\n\n", seen, std::chrono::seconds(30));
  }

  fs::path dir;
  std::map<std::string, std::string> env;
  Running program;
};

TEST_F(Live, RenderServeFollowsEveryChange) {
  write("talk.md", "# Talk\n\nThe first draft.\n");
  int port = serve({"render", "--serve", "--port", "0", "talk.md"});
  ASSERT_NE(port, 0);

  Reply page = get(port, "/");
  EXPECT_EQ(page.status, "200");
  EXPECT_NE(page.body.find("The first draft."), std::string::npos);
  EXPECT_NE(page.body.find("EventSource"), std::string::npos);
  EXPECT_EQ(get(port, "/talk.md").status, "404");
  EXPECT_EQ(get(port, "/etc/passwd").status, "404");
  EXPECT_EQ(get(port, "/", "rebound.example:" + std::to_string(port)).status, "403");

  auto stream = listen(port, "/");
  write("talk.md", "# Talk\n\nThe second draft.\n");
  ASSERT_TRUE(nextEvent(*stream)) << stream->received;
  EXPECT_NE(get(port, "/").body.find("The second draft."), std::string::npos);

  // A broken document shows its error in the browser; the next save mends it.
  fs::remove(dir / "talk.md");
  ASSERT_TRUE(nextEvent(*stream));
  Reply broken = get(port, "/");
  EXPECT_EQ(broken.status, "500");
  EXPECT_NE(broken.body.find("Could not render"), std::string::npos);
  EXPECT_NE(broken.body.find("talk.md"), std::string::npos);
  EXPECT_TRUE(program.waitForLine(std::regex("failed to render.*talk\\.md")));

  write("talk.md", "# Talk\n\nThe third draft.\n");
  ASSERT_TRUE(nextEvent(*stream));
  Reply mended = get(port, "/");
  EXPECT_EQ(mended.status, "200");
  EXPECT_NE(mended.body.find("The third draft."), std::string::npos);

  EXPECT_EQ(program.interrupt(), 0);
  EXPECT_FALSE(fs::exists(dir / "talk.html")) << "serving writes no file";
}

// Under the sanitizers every thread start clears the shadow of its stack,
// which makes opening a stream several times dearer than in a user's build.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSlower = 3;
#else
constexpr int kSlower = 1;
#endif

// A browser restoring its tabs opens their event streams all at once; none
// may wait for a retry of its connection, a long pause of its own.
// The bounds are loose on purpose: this is about waiting, not speed.
TEST_F(Live, ManyStreamsOpenAtOnceAndPagesStillAnswer) {
  write("talk.md", "# Talk\n\nMany tabs.\n");
  int port = serve({"render", "--serve", "--port", "0", "talk.md"});
  ASSERT_NE(port, 0);
  using Clock = std::chrono::steady_clock;
  using std::chrono::milliseconds;
  auto since = [](Clock::time_point start) {
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
  };
  const std::string host = "127.0.0.1:" + std::to_string(port);

  const auto start = Clock::now();
  long longestConnect = 0;
  std::vector<std::unique_ptr<RawClient>> streams;
  for (int i = 0; i < 200; ++i) {
    const auto connecting = Clock::now();
    streams.push_back(std::make_unique<RawClient>(port));
    longestConnect = std::max(longestConnect, static_cast<long>(since(connecting)));
    ASSERT_TRUE(streams.back()->get("/_quirel/events?path=/", host)) << "stream " << i;
  }
  for (auto& stream : streams) {
    ASSERT_TRUE(stream->readUntil("data: ")) << stream->received;
  }
  const long openedMs = since(start);

  const auto asked = Clock::now();
  Reply page = get(port, "/");
  const long answeredMs = since(asked);
  EXPECT_EQ(page.status, "200");

  RecordProperty("streams_opened_ms", static_cast<int>(openedMs));
  RecordProperty("page_answered_ms", static_cast<int>(answeredMs));
  std::cout << "200 streams opened in " << openedMs << " ms (longest connect " << longestConnect
            << " ms); a page answered in " << answeredMs << " ms\n";
  EXPECT_LT(longestConnect, 500) << "a connection waited for a retry";
  EXPECT_LT(openedMs, 1000 * kSlower) << "200 event streams";
  EXPECT_LT(answeredMs, 100 * kSlower) << "a page with 200 streams open";
  EXPECT_EQ(program.interrupt(), 0);
}

TEST_F(Live, BindServeInBothModes) {
  write("one.md", "# One\n\nFirst chapter.\n");
  write("two.md", "# Two\n\nSecond chapter.\n");
  write("_index.md",
        "---\ntitle: Book\ncollection_title: Book\n---\n- [One](one.md)\n- [Two](two.md)\n");
  struct Case {
    std::string mode;
    std::string sectionPage;  // where "two.md" is shown
    std::string missing;      // a page this mode does not have
  } cases[] = {{"separated", "/two.html", "/nope.html"}, {"combined", "/", "/two.html"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    write("two.md", "# Two\n\nSecond chapter.\n");
    Running running;
    startProgram(running, QUIREL_BINARY,
                 {"bind", "--serve", "--port", "0", "-m", c.mode, "_index.md"}, dir.string(), env);
    auto first = running.waitForLine(kServing);
    ASSERT_TRUE(first);
    const int port = std::stoi((*first)[1]);

    Reply cover = get(port, "/");
    EXPECT_EQ(cover.status, "200");
    EXPECT_NE(cover.body.find("Book"), std::string::npos);
    EXPECT_NE(get(port, c.sectionPage).body.find("Second chapter."), std::string::npos);
    EXPECT_EQ(get(port, c.missing).status, "404");

    auto stream = listen(port, c.sectionPage);
    write("two.md", "# Two\n\nSecond chapter, revised.\n");
    ASSERT_TRUE(nextEvent(*stream)) << stream->received;
    EXPECT_NE(get(port, c.sectionPage).body.find("Second chapter, revised."), std::string::npos);
    EXPECT_EQ(running.interrupt(), 0);
  }
}

// The warnings of the run reach the served page, with file and line; the
// written page never carries the banner.
TEST_F(Live, WarningsShowOnTheServedPageOnly) {
  const std::string talk = "---\ntitle: [unclosed\n---\n# Talk\n\nSee [the notes](notes.md).\n";
  write("talk.md", talk);
  int port = serve({"render", "--serve", "--port", "0", "talk.md"});
  ASSERT_NE(port, 0);
  Reply served = get(port, "/");
  EXPECT_EQ(served.status, "200");
  EXPECT_NE(served.body.find("id = \"quirel-warnings\""), std::string::npos);
  EXPECT_NE(served.body.find("error parsing front matter file=talk.md line="), std::string::npos)
      << served.body.substr(served.body.find("const lines"), 400);
  EXPECT_NE(served.body.find("notes.md"), std::string::npos);

  // Mended, the page loses its banner.
  auto stream = listen(port, "/");
  write("talk.md", "# Talk\n\nNothing to say.\n");
  ASSERT_TRUE(nextEvent(*stream));
  EXPECT_EQ(get(port, "/").body.find("quirel-warnings"), std::string::npos);
  EXPECT_EQ(program.interrupt(), 0);

  write("talk.md", talk);
  Finished written = runProgram(QUIREL_BINARY, {"render", "talk.md"}, dir.string(), env);
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_NE(written.err.find("error parsing front matter"), std::string::npos);
  EXPECT_EQ(read("talk.html").find("quirel-warnings"), std::string::npos);
  EXPECT_EQ(read("talk.html").find("EventSource"), std::string::npos);
}

// A checkout deletes a chapter and writes it again a moment later; the
// combined page gets it back.
TEST_F(Live, CombinedBindBringsBackARecreatedChapter) {
  write("one.md", "# One\n\nFirst chapter.\n");
  write("two.md", "# Two\n\nSecond chapter.\n");
  write("_index.md", "---\ncollection_title: Book\n---\n- [One](one.md)\n- [Two](two.md)\n");
  int port = serve({"bind", "--serve", "--port", "0", "-m", "combined", "_index.md"});
  ASSERT_NE(port, 0);
  ASSERT_NE(get(port, "/").body.find("Second chapter."), std::string::npos);

  auto stream = listen(port, "/");
  fs::remove(dir / "two.md");
  ASSERT_TRUE(nextEvent(*stream)) << stream->received;
  EXPECT_EQ(get(port, "/").body.find("Second chapter."), std::string::npos);

  std::this_thread::sleep_for(std::chrono::seconds(1));
  write("two.md", "# Two\n\nSecond chapter, back.\n");
  ASSERT_TRUE(nextEvent(*stream)) << stream->received;
  EXPECT_NE(get(port, "/").body.find("Second chapter, back."), std::string::npos);
  EXPECT_EQ(program.interrupt(), 0);
}

// One line per render run, each line whole: a collection of three sections
// is one run, an edited section another, and nothing the opened browser says
// lands between them.
TEST_F(Live, BindServeLogsOneLinePerRun) {
  write("one.md", "# One\n\nFirst.\n");
  write("two.md", "# Two\n\nSecond.\n");
  write("three.md", "# Three\n\nThird.\n");
  write("_index.md",
        "---\ncollection_title: Book\n---\n- [One](one.md)\n- [Two](two.md)\n"
        "- [Three](three.md)\n");
  // A browser that talks on the terminal, with no line end.
  write("bin/xdg-open", "#!/bin/sh\nprintf 'Opening in existing browser session.' >&2\n");
  fs::permissions(dir / "bin/xdg-open", fs::perms::owner_all);
  env["PATH"] = (dir / "bin").string() + ":/usr/bin:/bin";
  int port = serve({"bind", "--serve", "--open", "--port", "0", "_index.md"});
  ASSERT_NE(port, 0);
  const std::regex rendered("rendered ");
  ASSERT_TRUE(program.waitForLine(std::regex(R"(^- rendered _index\.md \(4 pages\) in \d+ ms$)")));

  auto stream = listen(port, "/two.html");
  write("two.md", "# Two\n\nSecond, again.\n");
  ASSERT_TRUE(nextEvent(*stream));
  ASSERT_TRUE(program.waitForLine(std::regex(R"(^- rendered two\.md in \d+ ms$)")));
  EXPECT_EQ(program.count(rendered), 2u);
  EXPECT_EQ(program.interrupt(), 0);
  for (const std::string& line : program.lines) {
    EXPECT_TRUE(std::regex_search(line, std::regex(R"(^[-!?] \S)"))) << line;
    EXPECT_EQ(line.find("browser session"), std::string::npos) << line;
    EXPECT_LE(std::distance(std::sregex_iterator(line.begin(), line.end(), rendered),
                            std::sregex_iterator()),
              1)
        << line;
  }
}

// Twenty tabs through a few hundred edits: every edit reloads every tab
// once, and memory and threads stay where they were after the warm-up. The
// long run of this is bench/live_bench's soak.
TEST_F(Live, TabsFollowEveryEditWithMemoryAndThreadsFlat) {
  // Freed memory that the sanitizer holds back to catch late uses would
  // read as growth.
  const char* given = std::getenv("ASAN_OPTIONS");
  env["ASAN_OPTIONS"] = std::string(given ? given : "") + ":quarantine_size_mb=0";
  auto draft = [](int n) {
    std::string text = "# Soak\n\nEdit number " + std::to_string(n) + ".\n\n";
    for (int i = 0; i < 40; ++i)
      text += "A paragraph that stays as it was, line " + std::to_string(i) + ".\n\n";
    return text;
  };
  write("talk.md", draft(0));
  int port = serve({"render", "--serve", "--port", "0", "talk.md"});
  ASSERT_NE(port, 0);
  constexpr int kEdits = 200, kTabs = 20, kWarmUp = 50;
  test_support::SoakResult result = test_support::soak(
      program.pid, port, [&](int n) { write("talk.md", draft(n)); }, kEdits, kTabs, kWarmUp);
  ASSERT_EQ(result.failure, "");
  EXPECT_EQ(result.edits, kEdits);
  for (size_t seen : result.changesSeen) EXPECT_EQ(seen, size_t{kEdits}) << "one reload per edit";
  std::cout << "after " << kWarmUp << " edits: " << result.warm.rssKiB << " KiB, "
            << result.warm.threads << " threads; after " << kEdits << ": " << result.end.rssKiB
            << " KiB, " << result.end.threads << " threads\n";
  EXPECT_LE(result.end.threads, result.warm.threads);
  EXPECT_LE(result.end.rssKiB, result.warm.rssKiB + result.warm.rssKiB / 10 + 4096);
  EXPECT_EQ(program.interrupt(), 0);
}

TEST_F(Live, WatchRewritesThePageOnceForADoubleSave) {
  write("talk.md", "# Talk\n\nFirst.\n");
  const std::regex rendered("rendered to (\\./)?talk\\.html in \\d+ ms");
  startProgram(program, QUIREL_BINARY, {"render", "--watch", "talk.md"}, dir.string(), env);
  ASSERT_TRUE(program.waitForLine(std::regex("watching for changes")));
  EXPECT_EQ(program.count(rendered), 1u);
  EXPECT_NE(read("talk.html").find("First."), std::string::npos);

  // Editors often write the same text twice in a row.
  write("talk.md", "# Talk\n\nSecond.\n");
  write("talk.md", "# Talk\n\nSecond.\n");
  ASSERT_TRUE(program.waitForCount(rendered, 2));
  EXPECT_NE(read("talk.html").find("Second."), std::string::npos);

  // Had the double save rendered twice, the third render line would come
  // before the third text is on disk.
  write("talk.md", "# Talk\n\nThird.\n");
  ASSERT_TRUE(program.waitForCount(rendered, 3));
  if (read("talk.html").find("Third.") == std::string::npos) program.waitForCount(rendered, 4);
  EXPECT_NE(read("talk.html").find("Third."), std::string::npos);
  EXPECT_EQ(program.count(rendered), 3u) << "the first render, the double save, the third text";
  EXPECT_EQ(program.interrupt(), 0);
}

}  // namespace
}  // namespace quirel::e2e
