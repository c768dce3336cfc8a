/*
 * Compresses pieces of data into one gzip member held in memory. Both write and finish go through
 * deflateAll, which appends zlib's output to out_; finish ends the member and gives that buffer
 * away, after which further calls fail.
 */
#include "common/gzip.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace quirel {

// Lives on the heap because zlib's state points back at its z_stream, so moving a writer must not
// move this. Zeroed fields select zlib's own allocator.
struct GzipWriter::Stream {
  z_stream z{};
  bool finished = false;
  ~Stream() { deflateEnd(&z); }
};

GzipWriter::GzipWriter(std::unique_ptr<Stream> stream) : stream_(std::move(stream)) {}
GzipWriter::GzipWriter(GzipWriter&&) noexcept = default;
GzipWriter& GzipWriter::operator=(GzipWriter&&) noexcept = default;
GzipWriter::~GzipWriter() = default;

Result<GzipWriter> GzipWriter::open(int level) {
  auto stream = std::make_unique<Stream>();
  // 15 window bits plus 16 asks zlib for a gzip header and trailer.
  if (deflateInit2(&stream->z, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return fail("gzip: out of memory");
  return GzipWriter(std::move(stream));
}

Status GzipWriter::deflateAll(std::string_view bytes, int flush) {
  z_stream& z = stream_->z;
  // zlib counts input in a uInt, so longer input goes in several pieces and only the last one
  // carries the caller's flush mode.
  constexpr std::size_t kMostAtOnce = std::numeric_limits<uInt>::max();
  for (;;) {
    const std::size_t piece = std::min(bytes.size(), kMostAtOnce);
    const bool lastPiece = piece == bytes.size();
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(piece);
    const int mode = lastPiece ? flush : Z_NO_FLUSH;
    int rc = Z_OK;
    do {
      const std::size_t used = out_.size();
      const std::size_t room = std::max<std::size_t>(deflateBound(&z, z.avail_in), 1 << 16);
      out_.resize(used + room);
      z.next_out = reinterpret_cast<Bytef*>(out_.data() + used);
      z.avail_out = static_cast<uInt>(room);
      rc = deflate(&z, mode);
      out_.resize(used + room - z.avail_out);
      // Z_BUF_ERROR is let through: zlib returns it when there is nothing to do, as for an empty
      // write.
      if (rc == Z_STREAM_ERROR) return fail("gzip: compression failed");
    } while (z.avail_in > 0 || (mode == Z_FINISH && rc != Z_STREAM_END));
    if (lastPiece) return {};
    bytes.remove_prefix(piece);
  }
}

Status GzipWriter::write(std::string_view bytes) {
  if (stream_->finished) return fail("gzip: written after the end");
  return deflateAll(bytes, Z_NO_FLUSH);
}

Result<std::string> GzipWriter::finish() {
  if (stream_->finished) return fail("gzip: finished twice");
  // Finishing needs no input; the loop repeats until zlib reports the end of the stream.
  if (Status done = deflateAll({}, Z_FINISH); !done) return std::unexpected(done.error());
  stream_->finished = true;
  return std::move(out_);
}

Result<std::string> gzipCompress(std::string_view bytes) {
  auto writer = GzipWriter::open();
  if (!writer) return std::unexpected(writer.error());
  if (Status written = writer->write(bytes); !written) return std::unexpected(written.error());
  return writer->finish();
}

}  // namespace quirel
