#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/error.h"

namespace quirel {

// One gzip member (RFC 1952) written piece by piece, without a file name or
// time stamp, so that the same pieces always give the same bytes.
class GzipWriter {
 public:
  // `level`: zlib's, from 1 (fastest) to 9 (smallest); 6 is its default.
  static Result<GzipWriter> open(int level = 6);
  GzipWriter(GzipWriter&&) noexcept;
  GzipWriter& operator=(GzipWriter&&) noexcept;
  ~GzipWriter();

  Status write(std::string_view bytes);
  // The member; the writer takes no more pieces after it.
  Result<std::string> finish();

 private:
  struct Stream;
  explicit GzipWriter(std::unique_ptr<Stream> stream);
  Status deflateAll(std::string_view bytes, int flush);

  std::unique_ptr<Stream> stream_;
  std::string out_;
};

// The bytes as one gzip member.
Result<std::string> gzipCompress(std::string_view bytes);

}  // namespace quirel
