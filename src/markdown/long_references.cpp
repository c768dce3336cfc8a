#include "markdown/long_references.h"

#include <cmark-gfm.h>

#include <cctype>
#include <string>
#include <vector>

#include "markdown/source_lines.h"

namespace quirel::markdown {
namespace {

// The length of the reference too long to be one at `at` ("&#" and more
// than seven digits, or "&#x" and more than six hex digits, then ";"), or 0.
size_t longReferenceAt(std::string_view text, size_t at) {
  if (!text.substr(at).starts_with("&#")) return 0;
  size_t i = at + 2;
  const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
  if (hex) ++i;
  const size_t digitsStart = i;
  while (i < text.size() && (hex ? std::isxdigit(static_cast<unsigned char>(text[i]))
                                 : std::isdigit(static_cast<unsigned char>(text[i])))) {
    ++i;
  }
  const size_t digits = i - digitsStart;
  const bool tooLong = hex ? digits > 6 : digits > 7;
  return tooLong && i < text.size() && text[i] == ';' ? i + 1 - at : 0;
}

// The text with each long reference's "&" written as "&amp;", or empty when
// it holds none.
std::string escapeLongReferences(std::string_view text) {
  std::string escaped;
  bool found = false;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '&' && longReferenceAt(text, at) > 0) {
      escaped += "&amp;";
      found = true;
    } else {
      escaped += text[at];
    }
  }
  return found ? escaped : std::string();
}

// The text read again with the long references escaped; empty when it does
// not read as one paragraph of one text (the text stood inside a block the
// slice alone does not show).
std::string reread(const std::string& text) {
  cmark_node* document = cmark_parse_document(text.data(), text.size(), CMARK_OPT_DEFAULT);
  std::string literal;
  cmark_node* paragraph = cmark_node_first_child(document);
  if (paragraph != nullptr && cmark_node_next(paragraph) == nullptr &&
      cmark_node_get_type(paragraph) == CMARK_NODE_PARAGRAPH) {
    cmark_node* only = cmark_node_first_child(paragraph);
    if (only != nullptr && cmark_node_next(only) == nullptr &&
        cmark_node_get_type(only) == CMARK_NODE_TEXT) {
      literal = cmark_node_get_literal(only);
    }
  }
  cmark_node_free(document);
  return literal;
}

}  // namespace

void keepLongReferencesAsText(cmark_node* root, std::string_view source) {
  if (source.find("&#") == std::string_view::npos) return;
  const SourceLines lines(source);
  std::vector<std::pair<cmark_node*, std::string>> changes;
  cmark_iter* iter = cmark_iter_new(root);
  for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
    cmark_node* node = cmark_iter_get_node(iter);
    if (event != CMARK_EVENT_ENTER || cmark_node_get_type(node) != CMARK_NODE_TEXT) continue;
    const auto slice = lines.sliceOf(node);
    if (!slice) continue;
    const std::string escaped = escapeLongReferences(*slice);
    if (escaped.empty()) continue;
    std::string literal = reread(escaped);
    if (!literal.empty()) changes.emplace_back(node, std::move(literal));
  }
  cmark_iter_free(iter);
  for (const auto& [node, literal] : changes) cmark_node_set_literal(node, literal.c_str());
}

}  // namespace quirel::markdown
