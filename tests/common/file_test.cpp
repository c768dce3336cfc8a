/*
 * Exercises readFile on real files in a scratch directory that is made before each test and
 * removed after it. Ordinary files up to exactly kMaxFileBytes must come back whole. A folder, a
 * pipe, a device, a missing file and files over the limit must fail with an exact message.
 */
#include "common/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include "scratch_dir.h"

namespace quirel {
namespace {

namespace fs = std::filesystem;

class ReadFile : public ::testing::Test {
 protected:
  void SetUp() override { dir = quirel::test_support::makeScratchDir("file"); }
  void TearDown() override { fs::remove_all(dir); }

  // A sparse file: its size costs no disk space.
  std::string sparseFile(const std::string& name, off_t bytes) {
    std::string path = (dir / name).string();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, bytes), 0);
    ::close(fd);
    return path;
  }

  fs::path dir;
};

TEST_F(ReadFile, ReadsRegularFilesWhole) {
  std::string path = (dir / "a.md").string();
  std::string text(200000, 'x');
  text += "\nend";
  ASSERT_TRUE(writeFile(path, text));
  Result<std::string> read = readFile(path);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(*read, text);

  // The limit is inclusive: a file of exactly kMaxFileBytes is read here, while over.md in the
  // next test is one byte longer and refused.
  Result<std::string> atLimit = readFile(sparseFile("limit.md", kMaxFileBytes));
  ASSERT_TRUE(atLimit) << atLimit.error().message;
  EXPECT_EQ(atLimit->size(), kMaxFileBytes);
}

// None of these may hang or swallow memory: each is refused with a message
// naming the file.
TEST_F(ReadFile, RefusesWhatIsNotABoundedRegularFile) {
  std::string fifo = (dir / "fifo.md").string();
  // Nothing opens this pipe for writing, so a plain blocking open for reading would wait forever.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::string zero = (dir / "zero.md").string();
  // The refusal must depend on what the link leads to, while the message still names the link
  // itself.
  fs::create_symlink("/dev/zero", zero);

  struct Case {
    std::string path;
    std::string error;
  };
  const std::string folder = dir.string();
  const Case cases[] = {
      {folder, "read " + folder + ": is a directory"},
      {fifo, "read " + fifo + ": not a regular file"},
      {zero, "read " + zero + ": not a regular file"},
      {sparseFile("big.md", off_t{300} << 20),
       "read " + (dir / "big.md").string() + ": file is larger than 256 MiB"},
      {sparseFile("over.md", static_cast<off_t>(kMaxFileBytes) + 1),
       "read " + (dir / "over.md").string() + ": file is larger than 256 MiB"},
      {(dir / "missing.md").string(),
       "open " + (dir / "missing.md").string() + ": no such file or directory"},
  };
  for (const Case& c : cases) {
    Result<std::string> read = readFile(c.path);
    // An unexpected success ends the test here, so error() is only asked of a failed result.
    ASSERT_FALSE(read) << c.path;
    EXPECT_EQ(read.error().message, c.error);
  }
}

}  // namespace
}  // namespace quirel
