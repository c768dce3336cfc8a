#pragma once

#include <gumbo.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quirel::epub {

struct Attribute {
  std::string name;
  std::string value;
};

// What to write for one element instead of the element as parsed.
struct ElementEdit {
  enum class Action {
    Rewrite,  // the element with `name` (when set) and `attributes`, around its content
    Unwrap,   // its content only
    Drop,     // nothing
    Replace,  // `markup`, already XHTML, instead of element and content
  };
  Action action = Action::Rewrite;
  std::string name;
  std::vector<Attribute> attributes;
  std::string markup;
};

// Looks at an HTML element before it is written: nothing to write it as
// parsed.
using ElementRule = std::function<std::optional<ElementEdit>(const GumboElement&)>;

// An HTML text parsed as the content of a document body, as any browser
// parses it.
class ParsedHtml {
 public:
  explicit ParsedHtml(std::string_view fragment);
  ~ParsedHtml();
  ParsedHtml(const ParsedHtml&) = delete;
  ParsedHtml& operator=(const ParsedHtml&) = delete;
  ParsedHtml(ParsedHtml&& other) noexcept;
  ParsedHtml& operator=(ParsedHtml&&) = delete;

  // The body element, holding the fragment.
  const GumboNode& body() const { return *body_; }

 private:
  std::string text_;  // the tree points into it
  GumboOutput* output_ = nullptr;
  const GumboNode* body_ = nullptr;
};

// The content of `parent` as well-formed XHTML: void elements closed, every
// attribute quoted and given a value, characters that XML forbids left out,
// comments and scripts dropped, SVG and MathML in their own namespaces.
std::string writeChildren(const GumboNode& parent, const ElementRule& rule = {});

// The value of an attribute of the element, or nothing.
std::optional<std::string_view> attributeOf(const GumboElement& element, const char* name);

// The element's tag name in lower case, also for elements HTML does not know.
std::string tagName(const GumboElement& element);

// Every id the content of `parent` gives an element.
void collectIds(const GumboNode& parent, std::vector<std::string>& ids);

// An XHTML content document up to its body: the XML declaration, the
// html element in the language given, with the e-book's namespace, and a
// head with the title and the stylesheet.
std::string documentStart(const std::string& title, const std::string& language,
                          const std::string& stylesheet);

// Text escaped for XML content and attribute values.
std::string escapeXml(std::string_view text);

}  // namespace quirel::epub
