#include "render/inline.h"

#include "render/text.h"

namespace quirel::render {

void appendLinkStart(std::string& out, const markdown::Node& link) {
  out += "<a href=\"";
  out += escapeAttribute(link.destination);
  out += link.destination.starts_with('#') ? "\">" : "\" target=\"_blank\">";
}

void appendFootnoteLink(std::string& out, const markdown::Node& link, int section) {
  const std::string number = std::to_string(link.footnoteNumber);
  out += "<a data-id=\"";
  if (section > 0) out += std::to_string(section) + "-";
  out += number;
  out += "\" class=\"footnote-link\">";
  out += number;
  out += "</a>";
}

void appendInlineCode(std::string& out, const markdown::Node& code) {
  out += "<code>";
  out += escapeCode(code.literal);
  out += "</code>";
}

void appendRawHtml(std::string& out, std::string_view html, const Config& config) {
  if (config.LeaveOutNotes && html.starts_with("<!--")) return;
  out += html;
}

}  // namespace quirel::render
