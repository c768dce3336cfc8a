#pragma once

#include <string>

#include "binder/binder.h"
#include "common/error.h"
#include "settings/config.h"

namespace quirel::epub {

// The e-book of one Markdown document: one chapter, its headings as the
// contents. Speaker notes are left out whatever the settings say.
Result<std::string> documentEpub(const Config& config, const std::string& path);

// The e-book of a collection: a title page with the index's metadata and
// introduction, then one chapter per section in the index's order
// ("separated"), or all of it in one chapter as the combined page has it
// ("combined").
Result<std::string> collectionEpub(const Config& config, const binder::Collection& collection,
                                   const std::string& mode);

}  // namespace quirel::epub
