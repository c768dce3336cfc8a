/*
 * Checks the file watcher against real files in a scratch folder. A test first sets the watch list
 * with watchPaths, then changes files, and then calls next(), which waits on the watcher and the
 * stop descriptor together and returns one batch of changes. The list comes before the writes,
 * because a change is noticed only through a watch that is already in place.
 */
#include "serve/watch.h"

#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "scratch_dir.h"

namespace quirel::serve {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

class WatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = test_support::makeScratchDir("watch");
    write("talk.md", "# Talk\n");
    write("other.txt", "x");
    auto opened = openWatcher();
    ASSERT_TRUE(opened) << opened.error().message;
    watcher = std::move(*opened);
    // The counter starts at 0, so the descriptor is not readable and cannot end a wait until a
    // test writes to it.
    stop = ::eventfd(0, EFD_CLOEXEC);
  }
  void TearDown() override {
    ::close(stop);
    fs::remove_all(dir);
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name) << text;
  }
  // A quiet time far above the gap between two writes of one step.
  Changes next() { return waitForChanges(watcher, stop, milliseconds(300)); }

  fs::path dir;
  Watcher watcher;
  int stop = -1;
};

TEST_F(WatchTest, SavesOfEveryKindAreSeenAndOtherNamesAreNot) {
  const std::string talk = path("talk.md");
  watchPaths(watcher, {talk}, {});
  struct Save {
    const char* how;
    std::function<void()> save;
  } saves[] = {
      {"in place", [&] { write("talk.md", "# Talk 2\n"); }},
      {"renamed over",
       [&] {
         write("talk.md.tmp", "# Talk 3\n");
         fs::rename(path("talk.md.tmp"), talk);
       }},
      {"deleted", [&] { fs::remove(talk); }},
      {"created again", [&] { write("talk.md", "# Talk 4\n"); }},
  };
  for (const Save& save : saves) {
    // Written just before the save, so it falls into the same batch: if unlisted names were
    // reported, other.txt would show up in paths.
    write("other.txt", "unrelated");
    save.save();
    Changes changes = next();
    EXPECT_FALSE(changes.stop) << save.how;
    EXPECT_EQ(changes.paths, std::vector<std::string>{talk}) << save.how;
  }
}

TEST_F(WatchTest, WritesInQuickSuccessionComeBackAsOneBatch) {
  watchPaths(watcher, {path("talk.md"), path("other.txt")}, {});
  write("talk.md", "");
  write("talk.md", "# Again\n");
  write("other.txt", "y");
  Changes changes = next();
  // The two writes of talk.md give one entry, and other.txt comes first although it was written
  // last: the batch is in path order, not in write order.
  EXPECT_EQ(changes.paths, (std::vector<std::string>{path("other.txt"), path("talk.md")}));
}

TEST_F(WatchTest, WholeFolderNamesEveryFileInIt) {
  fs::create_directories(dir / "templates");
  watchPaths(watcher, {}, {path("templates")});
  write("templates/page.tmpl", "x");
  Changes changes = next();
  EXPECT_EQ(changes.paths, std::vector<std::string>{path("templates") + "/page.tmpl"});
}

TEST_F(WatchTest, ReplacedWatchListForgetsOldPathsAndSkipsMissingFolders) {
  fs::create_directories(dir / "sub");
  watchPaths(watcher, {path("sub/a.md")}, {});
  watchPaths(watcher, {path("talk.md"), path("missing/b.md")}, {path("nowhere")});
  // The folder still exists and is written first, so a watch left over from the first list would
  // put sub/a.md into the batch.
  write("sub/a.md", "old path");
  write("talk.md", "new path");
  EXPECT_EQ(next().paths, std::vector<std::string>{path("talk.md")});
}

TEST_F(WatchTest, StopDescriptorEndsTheWait) {
  watchPaths(watcher, {path("talk.md")}, {});
  // An eventfd takes exactly eight bytes per write, and a count above 0 makes it readable.
  uint64_t one = 1;
  ASSERT_EQ(::write(stop, &one, sizeof one), static_cast<ssize_t>(sizeof one));
  EXPECT_TRUE(next().stop);
}

}  // namespace
}  // namespace quirel::serve
