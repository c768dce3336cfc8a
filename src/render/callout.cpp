#include "render/callout.h"

namespace quirel::render {

using markdown::Callout;

std::string_view calloutTitle(Callout kind) {
  switch (kind) {
    case Callout::Note:
      return "Note";
    case Callout::Tip:
      return "Tip";
    case Callout::Important:
      return "Important";
    case Callout::Warning:
      return "Warning";
    case Callout::Caution:
      return "Caution";
    default:
      return {};
  }
}

void appendCalloutStart(std::string& out, const markdown::Node& callout) {
  const auto kind = static_cast<Callout>(callout.start);
  out += "<div class=\"callout callout-";
  out += markdown::calloutName(kind);
  out += "\"><p class=\"callout-title\">";
  out += calloutTitle(kind);
  out += "</p>";
}

}  // namespace quirel::render
