#pragma once

#include <string>
#include <string_view>

#include "common/error.h"

namespace quirel::page {

// The page's paged-media polyfill: the loader script with the polyfill
// gzip-compressed in Base64 in place of its marker, unpacked by the browser
// on the first print. An override file (with the warning "override asset not
// found, using embedded" when it cannot be read) is compressed here; the
// built-in polyfill was compressed by the build.
Result<std::string> loadPagedScript(std::string_view overridePath, bool chosen = true);

// The loader with the packed polyfill in place of its marker.
Result<std::string> pagedScript(std::string_view loader, std::string_view gzipped);

// The math typesetter for pages with formulas: its loader with the engine
// gzip-compressed in Base64 in place of the marker, unpacked by the browser
// when the page opens.
Result<std::string> loadMathScript();

// The collection search's script with its engine, searching `gzippedCorpus`
// (the sections' text as gzipped JSON; empty: the page's own text).
Result<std::string> loadSearchScript(std::string_view gzippedCorpus);

}  // namespace quirel::page
