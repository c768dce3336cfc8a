#pragma once

#include <cstdint>
#include <string_view>

#include "markdown/node.h"

namespace quirel::markdown {

// The kinds of callout, by the marker that opens one: `> [!NOTE]`.
enum class Callout : std::uint8_t { None, Note, Tip, Important, Warning, Caution };

// Turns a block quote whose first line is a callout marker alone into a
// callout: the marker is taken out, the kind kept in `start`. Any other block
// quote stays as it is.
void readCallout(Node& blockQuote);

// "note", "tip"...: the kind's name in the page's markup.
std::string_view calloutName(Callout kind);

}  // namespace quirel::markdown
