#include "page/paged.h"

#include "common/base64.h"
#include "common/gzip.h"
#include "page/assets.h"
#include "page/builtin_files.h"
#include "page/concat.h"

namespace quirel::page {
namespace {

constexpr std::string_view kLoader = "assets/scripts/paged.loader.js";
constexpr std::string_view kMarker = "QUIREL-PACKED-POLYFILL";
constexpr std::string_view kMathLoader = "assets/scripts/math.loader.js";
constexpr std::string_view kMathMarker = "QUIREL-PACKED-MATH";
constexpr std::string_view kSearch = "assets/scripts/search.js";
constexpr std::string_view kSearchMarker = "QUIREL-PACKED-SEARCH";

// The loader named `name` with the packed bytes of `what` in place of its marker.
Result<std::string> packInto(std::string_view name, std::string_view what, std::string_view loader,
                             std::string_view marker, std::string_view gzipped) {
  std::size_t at = loader.find(marker);
  if (at == std::string_view::npos)
    return fail(concat(name, ": the ", what, "'s marker is missing"));
  std::string packed = base64Encode(gzipped);
  std::string script;
  script.reserve(loader.size() - marker.size() + packed.size());
  script.append(loader, 0, at).append(packed).append(loader, at + marker.size());
  return script;
}

}  // namespace

Result<std::string> pagedScript(std::string_view loader, std::string_view gzipped) {
  return packInto(kLoader, "polyfill", loader, kMarker, gzipped);
}

Result<std::string> loadMathScript() {
  auto bundle = readBuiltin("assets/scripts/math.engine.js.gz");
  if (!bundle) return std::unexpected(bundle.error());
  auto loader = readBuiltin(kMathLoader);
  if (!loader) return std::unexpected(loader.error());
  return packInto(kMathLoader, "typesetter", *loader, kMathMarker, *bundle);
}

Result<std::string> loadSearchScript(std::string_view gzippedCorpus) {
  auto script = readBuiltin(kSearch);
  if (!script) return std::unexpected(script.error());
  return packInto(kSearch, "search text", *script, kSearchMarker, gzippedCorpus);
}

Result<std::string> loadPagedScript(std::string_view overridePath, bool chosen) {
  std::string compressed;
  std::string_view gzipped;
  if (auto bytes = readOverride(overridePath, chosen)) {
    auto packed = gzipCompress(*bytes);
    if (!packed) return fail(concat(overridePath, ": ", packed.error().message));
    compressed = std::move(*packed);
    gzipped = compressed;
  } else {
    auto builtin = readBuiltin("assets/scripts/paged.polyfill.js.gz");
    if (!builtin) return std::unexpected(builtin.error());
    gzipped = *builtin;
  }
  auto loader = readBuiltin(kLoader);
  if (!loader) return std::unexpected(loader.error());
  return pagedScript(*loader, gzipped);
}

}  // namespace quirel::page
