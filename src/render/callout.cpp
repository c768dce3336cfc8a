#include "render/callout.h"

#include "render/text.h"

namespace quirel::render {

using markdown::Callout;

// The kinds are named as the page's words are ("note", "tip"...).
std::string_view calloutTitle(const Config& config, Callout kind) {
  return kind == Callout::None ? std::string_view() : label(config, markdown::calloutName(kind));
}

void appendCalloutStart(std::string& out, const Config& config, const markdown::Node& callout) {
  const auto kind = static_cast<Callout>(callout.start);
  out += "<div class=\"callout callout-";
  out += markdown::calloutName(kind);
  out += "\"><p class=\"callout-title\">";
  appendEscapedText(out, calloutTitle(config, kind));
  out += "</p>";
}

}  // namespace quirel::render
