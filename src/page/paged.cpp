/*
 * Builds scripts that carry a compressed payload, by putting its Base64 text into a loader script
 * where a marker stands. packInto does this for every script; its callers differ in whether the
 * payload comes packed from the built-in files, gzipped from the caller or raw from an override
 * file. A failed read or compression, or a loader without its marker, is returned as an error.
 */
#include "page/paged.h"

#include "common/base64.h"
#include "common/gzip.h"
#include "page/assets.h"
#include "page/builtin_files.h"
#include "page/concat.h"

namespace quirel::page {
namespace {

// Each marker belongs to the script named just before it and must match that script's text
// exactly, or packInto fails.
constexpr std::string_view kLoader = "assets/scripts/paged.loader.js";
constexpr std::string_view kMarker = "QUIREL-PACKED-POLYFILL";
constexpr std::string_view kMathLoader = "assets/scripts/math.loader.js";
constexpr std::string_view kMathMarker = "QUIREL-PACKED-MATH";
constexpr std::string_view kSearch = "assets/scripts/search.js";
constexpr std::string_view kSearchMarker = "QUIREL-PACKED-SEARCH";

// The loader named `name` with `packed`, the Base64 text of the gzipped
// `what`, in place of its marker.
Result<std::string> packInto(std::string_view name, std::string_view what, std::string_view loader,
                             std::string_view marker, std::string_view packed) {
  // Only the first occurrence is replaced, so a loader must not mention its marker earlier, even
  // in a comment.
  std::size_t at = loader.find(marker);
  if (at == std::string_view::npos)
    return fail(concat(name, ": the ", what, "'s marker is missing"));
  std::string script;
  // The exact final size: a 1000-byte loader with a 20-byte marker and 4000 packed bytes gives
  // 4980.
  script.reserve(loader.size() - marker.size() + packed.size());
  script.append(loader, 0, at).append(packed).append(loader, at + marker.size());
  return script;
}

}  // namespace

Result<std::string> pagedScript(std::string_view loader, std::string_view gzipped) {
  return packInto(kLoader, "polyfill", loader, kMarker, base64Encode(gzipped));
}

Result<std::string> loadMathScript() {
  auto bundle = readBuiltin("assets/scripts/math.engine.js.gz.b64");
  if (!bundle) return std::unexpected(bundle.error());
  auto loader = readBuiltin(kMathLoader);
  if (!loader) return std::unexpected(loader.error());
  // The bundle goes in as it is, because the built-in file already holds Base64 text; encoding it
  // again would break the unpacking.
  return packInto(kMathLoader, "typesetter", *loader, kMathMarker, *bundle);
}

Result<std::string> loadSearchScript(std::string_view gzippedCorpus) {
  auto script = readBuiltin(kSearch);
  if (!script) return std::unexpected(script.error());
  return packInto(kSearch, "search text", *script, kSearchMarker, base64Encode(gzippedCorpus));
}

Result<std::string> loadPagedScript(std::string_view overridePath, bool chosen) {
  // packed may refer to this string, so it is declared outside the branch to stay alive until
  // packInto has copied it.
  std::string encoded;
  std::string_view packed;
  // Without override bytes the built-in polyfill is used, but an override that was read and cannot
  // be compressed is an error, not a reason to fall back.
  if (auto bytes = readOverride(overridePath, chosen)) {
    auto gzipped = gzipCompress(*bytes);
    if (!gzipped) return fail(concat(overridePath, ": ", gzipped.error().message));
    encoded = base64Encode(*gzipped);
    packed = encoded;
  } else {
    auto builtin = readBuiltin("assets/scripts/paged.polyfill.js.gz.b64");
    if (!builtin) return std::unexpected(builtin.error());
    packed = *builtin;
  }
  auto loader = readBuiltin(kLoader);
  if (!loader) return std::unexpected(loader.error());
  return packInto(kLoader, "polyfill", *loader, kMarker, packed);
}

}  // namespace quirel::page
