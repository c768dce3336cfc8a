#include "common/gzip.h"

#include <zlib.h>

#include <limits>

namespace quirel {

Result<std::string> gzipCompress(std::string_view bytes) {
  z_stream stream{};
  // 15 window bits plus 16 asks zlib for a gzip header and trailer.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK)
    return fail("gzip: out of memory");
  uLong bound = deflateBound(&stream, static_cast<uLong>(bytes.size()));
  if (bound > std::numeric_limits<uInt>::max()) {
    deflateEnd(&stream);
    return fail("gzip: input too large");
  }
  std::string out(bound, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (rc != Z_STREAM_END) return fail("gzip: compression failed");
  return out;
}

}  // namespace quirel
