/*
 * Builds small archives with zipArchive and checks them in two ways: raw bytes at fixed offsets,
 * then entries read back through libzip. The raw check matters because a reader may look for the
 * mimetype at a fixed place without parsing the archive. The last test compares two runs over the
 * same entries.
 */
#include "epub/archive.h"

#include <gtest/gtest.h>
#include <zip.h>

namespace quirel::epub {
namespace {

// Reading the archive back with the same library, from memory.
struct ReadBack {
  explicit ReadBack(const std::string& bytes) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the buffer with the caller: libzip reads straight from bytes, so that string
    // must outlive this object.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  }
  ~ReadBack() {
    // Discarding closes the archive without writing anything back. The pointer is null if the open
    // failed.
    if (archive) zip_discard(archive);
  }
  std::string read(zip_int64_t index) {
    zip_stat_t stat;
    zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat);
    std::string text(stat.size, '\0');
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
    zip_fread(file, text.data(), stat.size);
    zip_fclose(file);
    return text;
  }
  zip_t* archive = nullptr;
};

TEST(Archive, TheMimetypeComesFirstStoredSoReadersRecogniseTheBook) {
  const std::string big(100000, 'a');
  Result<std::string> zipped =
      zipArchive({{"mimetype", "application/epub+zip", false}, {"EPUB/a.xhtml", big, true}});
  ASSERT_TRUE(zipped.has_value()) << zipped.error().message;
  // The bytes at fixed places: the first local header's name, then its data
  // with no extra field between them.
  EXPECT_EQ(zipped->substr(0, 4), "PK\x03\x04");
  // A local header has 30 fixed bytes, then come the name (8) and the data (20), together 28. An
  // extra field would shift the data.
  EXPECT_EQ(zipped->substr(30, 28), "mimetypeapplication/epub+zip");
  // 100,000 equal letters must shrink below 10,000 bytes, which shows that the second entry is
  // compressed.
  EXPECT_LT(zipped->size(), big.size() / 10);

  ReadBack back(*zipped);
  ASSERT_NE(back.archive, nullptr);
  ASSERT_EQ(zip_get_num_entries(back.archive, 0), 2);
  zip_stat_t stat;
  zip_stat_index(back.archive, 0, 0, &stat);
  EXPECT_STREQ(stat.name, "mimetype");
  EXPECT_EQ(stat.comp_method, ZIP_CM_STORE);
  EXPECT_EQ(back.read(1), big);
}

TEST(Archive, TwoRunsGiveTheSameBytes) {
  const std::vector<ArchiveEntry> entries = {{"mimetype", "application/epub+zip", false},
                                             {"x.txt", "text", true}};
  EXPECT_EQ(zipArchive(entries).value(), zipArchive(entries).value());
}

}  // namespace
}  // namespace quirel::epub
