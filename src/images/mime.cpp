/*
 * Maps file extensions to MIME types from a fixed table. The rows are compiled in and copied once
 * into a hash map, which each later lookup shares without changing it. Keys are lower case with
 * their leading dot, and lookups lower their argument first, so case doesn't matter.
 */
#include "images/mime.h"

#include <unordered_map>
#include <utility>

#include "common/ascii.h"
#include "common/path.h"

namespace quirel::images {

namespace {

using MimeTable = std::unordered_map<std::string_view, std::string_view>;

// The map holds views, not strings. They stay valid because they point at string literals, which
// live as long as the program.
MimeTable buildTable() {
  static constexpr std::pair<std::string_view, std::string_view> kRows[] = {
      {".apng", "image/apng"},
      {".avif", "image/avif"},
      {".bmp", "image/bmp"},
      {".gif", "image/gif"},
      {".ico", "image/vnd.microsoft.icon"},
      {".jfif", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".jpg", "image/jpeg"},
      {".pjp", "image/jpeg"},
      {".pjpeg", "image/jpeg"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".tif", "image/tiff"},
      {".tiff", "image/tiff"},
      {".webp", "image/webp"},
      {".xbm", "image/x-xbitmap"},
      {".ai", "application/postscript"},
      {".eps", "application/postscript"},
      {".ps", "application/postscript"},
      {".apk", "application/vnd.android.package-archive"},
      {".bin", "application/octet-stream"},
      {".com", "application/octet-stream"},
      {".exe", "application/octet-stream"},
      {".css", "text/css; charset=utf-8"},
      {".csv", "text/csv; charset=utf-8"},
      {".doc", "application/msword"},
      {".docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {".ehtml", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".html", "text/html; charset=utf-8"},
      {".shtml", "text/html; charset=utf-8"},
      {".eml", "message/rfc822"},
      {".flac", "audio/flac"},
      {".gz", "application/gzip"},
      {".ics", "text/calendar; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".json", "application/json"},
      {".m4a", "audio/mp4"},
      {".mp3", "audio/mpeg"},
      {".mp4", "video/mp4"},
      {".oga", "audio/ogg"},
      {".ogg", "audio/ogg"},
      {".opus", "audio/ogg"},
      {".ogv", "video/ogg"},
      {".pdf", "application/pdf"},
      {".ppt", "application/vnd.ms-powerpoint"},
      {".pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
      {".rdf", "application/rdf+xml"},
      {".rtf", "application/rtf"},
      {".text", "text/plain; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"},
      {".vtt", "text/vtt; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".wav", "audio/wav"},
      {".webm", "audio/webm"},
      {".xbl", "text/xml; charset=utf-8"},
      {".xml", "text/xml; charset=utf-8"},
      {".xsl", "text/xml; charset=utf-8"},
      {".xht", "application/xhtml+xml"},
      {".xhtml", "application/xhtml+xml"},
      {".xls", "application/vnd.ms-excel"},
      {".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {".zip", "application/zip"},
  };
  // Adding or removing a row means changing this number too. It counts rows, not distinct keys:
  // the map would keep just one of two rows with the same extension.
  static_assert(std::size(kRows) == 64);
  return MimeTable(std::begin(kRows), std::end(kRows));
}

}  // namespace

// The dot stays in the result, and encodeLocated relies on that when it compares with ".svg".
// Lowering makes LOGO.SVG take the same path there as logo.svg.
std::string lowerExtension(std::string_view path) {
  return asciiLowered(path::extension(path));
}

// Expects the dot: ".PNG" gives image/png, while "png" matches no key and gets the fallback. An
// empty extension gets the fallback as well. The returned view points at a literal, so callers may
// keep it.
std::string_view mimeTypeForExtension(std::string_view extension) {
  // Built by the first lookup; concurrent first lookups wait for it.
  static const MimeTable table = buildTable();
  // The lowered copy is needed only during the search; the result refers to the table's value, not
  // to that temporary.
  const auto row = table.find(asciiLowered(extension));
  return row == table.end() ? "application/octet-stream" : row->second;
}

}  // namespace quirel::images
