#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "settings/config.h"
#include "settings/values.h"

namespace quirel::settings {

// "1", "t", "T", "TRUE", "true", "True" and their false counterparts.
std::optional<bool> parseBoolLiteral(std::string_view text);

// Decodes the file's values over the defaults into the record, leniently:
// booleans from numbers and boolean literals, texts from numbers and
// booleans. A null value counts as absent. A field whose value cannot be
// converted keeps what it held, and the others are decoded all the same; the
// error names every such key, one per line.
Status decode(const Values& file, const Values& defaults, Config& into);

// Every setting's key, as a settings file spells it.
std::span<const std::string_view> knownKeys();

// The keys of the file that name no setting, in key order.
std::vector<std::string> unknownKeys(const Values& file);

// The known setting closest to a mistyped key, or nothing when none is
// close enough to be what was meant.
std::optional<std::string> nearestKey(std::string_view key);

}  // namespace quirel::settings
