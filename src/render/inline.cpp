/*
 * Appends small pieces of HTML to a string the caller owns, so the order of calls is the order of
 * the markup. Link targets, titles, code and TeX are escaped for the place they land in, while raw
 * HTML goes through a filter instead. A link gets only its start tag here; its content and end tag
 * are left to the caller.
 */
#include "render/inline.h"

#include "render/raw_html.h"
#include "render/text.h"

namespace quirel::render {

void appendLinkStart(std::string& out, const markdown::Node& link) {
  out += "<a href=\"";
  out += escapeHref(link.destination);
  out += '"';
  appendTitle(out, link);
  // Only a link that leaves the page's collection opens a tab of its own.
  out += link.destination.starts_with('#') || link.internal ? ">" : " target=\"_blank\">";
}

void appendTitle(std::string& out, const markdown::Node& linkOrImage) {
  if (linkOrImage.info.empty()) return;
  out += " title=\"";
  out += escapeAttribute(linkOrImage.info);
  out += '"';
}

void appendFootnoteLink(std::string& out, const markdown::Node& link, int section) {
  const std::string number = std::to_string(link.footnoteNumber);
  out += "<a data-id=\"";
  // The section goes into the data-id alone: footnote 3 of section 2 gets "2-3" but still shows as
  // 3.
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

void appendMath(std::string& out, const markdown::Node& math, bool block) {
  const std::string_view element = block ? "div" : "span";
  out += '<';
  out += element;
  out += math.display ? " class=\"math math-display\"" : " class=\"math\"";
  out += " data-line=\"";
  out += std::to_string(math.start);
  out += "\">";
  // Line breaks as references, which the page's formatting keeps: a TeX
  // comment ends at its line's end.
  std::string_view tex = math.literal;
  // Each pass writes one line and its reference, then cuts both off the view; what follows the
  // last break is written after the loop.
  for (size_t newline = tex.find('\n'); newline != std::string_view::npos;
       newline = tex.find('\n')) {
    out += escapeCode(tex.substr(0, newline));
    out += "&#10;";
    tex.remove_prefix(newline + 1);
  }
  out += escapeCode(tex);
  out += "</";
  out += element;
  out += '>';
}

void appendRawHtml(std::string& out, std::string_view html, const Config& config) {
  // The piece is judged by its first four characters and left out whole.
  if (config.LeaveOutNotes && html.starts_with("<!--")) return;
  appendFilteredHtml(out, html);
}

}  // namespace quirel::render
