/*
 * Parses HTML with Gumbo and writes the tree back as XML text. ParsedHtml owns the parse, and
 * writeChildren walks down from one of its nodes, letting openElement consult the caller's rule
 * and settle tag name, attributes and namespace declarations. Parsed text and attribute values
 * pass through escapeXml, while the markup of a Replace edit goes out untouched. Nodes, and the
 * views attributeOf returns, point into the parse, so the ParsedHtml must outlive them.
 */
#include "epub/xhtml_writer.h"

#include <utility>

namespace quirel::epub {

namespace {

constexpr std::string_view kSvgNamespace = "http://www.w3.org/2000/svg";
constexpr std::string_view kMathNamespace = "http://www.w3.org/1998/Math/MathML";
constexpr std::string_view kXlinkNamespace = "http://www.w3.org/1999/xlink";

// Only HTML elements count: a foreign element with the same tag may hold children, which a
// self-closed tag would lose.
bool isVoid(const GumboElement& element) {
  if (element.tag_namespace != GUMBO_NAMESPACE_HTML) return false;
  switch (element.tag) {
    case GUMBO_TAG_AREA:
    case GUMBO_TAG_BASE:
    case GUMBO_TAG_BR:
    case GUMBO_TAG_COL:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_IMG:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_META:
    case GUMBO_TAG_SOURCE:
    case GUMBO_TAG_TRACK:
    case GUMBO_TAG_WBR:
      return true;
    default:
      return false;
  }
}

// Pages may carry attributes no XML name allows (`<p 1a=x>`); they are
// left out rather than making the chapter unreadable.
bool isXmlName(std::string_view name) {
  if (name.empty()) return false;
  const auto nameStart = [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
  };
  // A colon is refused here and below, so a prefix has to be cut off before the test. Bytes from
  // 0x80 up pass, which lets UTF-8 letters through.
  if (!nameStart(static_cast<unsigned char>(name[0]))) return false;
  for (unsigned char c : name) {
    if (!nameStart(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') return false;
  }
  return true;
}

// Gumbo splits a foreign attribute such as xlink:href into a namespace and the local name "href";
// the prefix is put back here.
std::string attributeName(const GumboAttribute& attribute) {
  switch (attribute.attr_namespace) {
    case GUMBO_ATTR_NAMESPACE_XLINK:
      return std::string("xlink:") + attribute.name;
    case GUMBO_ATTR_NAMESPACE_XML:
      return std::string("xml:") + attribute.name;
    default:
      return attribute.name;
  }
}

std::vector<Attribute> parsedAttributes(const GumboElement& element) {
  std::vector<Attribute> attributes;
  for (unsigned i = 0; i < element.attributes.length; ++i) {
    const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
    // Declarations are left to addNamespace; a second xmlns on one element would be a duplicate
    // attribute, which XML rejects. On HTML elements xmlns is an ordinary attribute without a
    // namespace, hence the test by name as well.
    if (attribute->attr_namespace == GUMBO_ATTR_NAMESPACE_XMLNS) continue;
    std::string name = attributeName(*attribute);
    if (name == "xmlns") continue;
    // Without a colon, find gives npos and npos + 1 wraps to 0, so the whole name is tested;
    // "xlink:href" is tested from index 6, as "href".
    const std::string_view local = std::string_view(name).substr(name.find(':') + 1);
    if (!isXmlName(local)) continue;
    attributes.push_back({std::move(name), attribute->value});
  }
  return attributes;
}

// The element that starts a drawing or formula inside HTML declares its
// namespace.
void addNamespace(const GumboNode& node, std::vector<Attribute>& attributes) {
  const GumboNamespaceEnum own = node.v.element.tag_namespace;
  const GumboNode* parent = node.parent;
  // A parent in the same namespace passes its declaration down, so an svg inside an svg gets none.
  const bool parentForeign = parent != nullptr && parent->type == GUMBO_NODE_ELEMENT &&
                             parent->v.element.tag_namespace == own;
  if (own == GUMBO_NAMESPACE_HTML || parentForeign) return;
  if (own == GUMBO_NAMESPACE_SVG) {
    // SVG also binds the xlink prefix, since attributeName may write it and an undeclared prefix
    // is an error to a namespace-aware parser.
    attributes.insert(attributes.begin(), {"xmlns", std::string(kSvgNamespace)});
    attributes.insert(attributes.begin() + 1, {"xmlns:xlink", std::string(kXlinkNamespace)});
  } else {
    attributes.insert(attributes.begin(), {"xmlns", std::string(kMathNamespace)});
  }
}

// Values are escaped but names go out as given, so they must already be valid XML names, those
// from an edit included.
void appendStartTag(std::string& out, const std::string& name,
                    const std::vector<Attribute>& attributes, bool empty) {
  out += '<';
  out += name;
  for (const Attribute& attribute : attributes) {
    out += ' ';
    out += attribute.name;
    out += "=\"";
    out += escapeXml(attribute.value);
    out += '"';
  }
  out += empty ? "/>" : ">";
}

struct Frame {
  const GumboNode* node;
  unsigned next = 0;    // the next child to write
  std::string closing;  // written once every child is
};

// What the stack's top element opens: its start tag, and its end tag kept
// for when its children are done; nothing for what is not written.
std::optional<Frame> openElement(std::string& out, const GumboNode& node, const ElementRule& rule) {
  const GumboElement& element = node.v.element;
  // Tested before the rule, so no rule can bring a script back.
  if (element.tag == GUMBO_TAG_SCRIPT || element.tag == GUMBO_TAG_NOSCRIPT) return std::nullopt;
  // Calling an empty std::function would throw, and an empty rule is the default. SVG and MathML
  // elements are put to the rule too.
  std::optional<ElementEdit> edit = rule ? rule(element) : std::nullopt;
  if (edit && edit->action == ElementEdit::Action::Drop) return std::nullopt;
  if (edit && edit->action == ElementEdit::Action::Replace) {
    out += edit->markup;
    return std::nullopt;
  }
  // With no closing text, the children are written in place of the element and still pass through
  // the rule.
  if (edit && edit->action == ElementEdit::Action::Unwrap) return Frame{&node, 0, ""};
  const std::string name = edit && !edit->name.empty() ? edit->name : tagName(element);
  // The attributes of an edit replace the parsed ones entirely; a rule that wants to keep some
  // must copy them.
  std::vector<Attribute> attributes =
      edit ? std::move(edit->attributes) : parsedAttributes(element);
  // Applies to edited elements as well, so a rule must not supply xmlns for an outermost svg or
  // math element.
  addNamespace(node, attributes);
  // An empty HTML element such as a div keeps a separate end tag, because an HTML parser would
  // read "<div/>" as left open. An empty SVG path can close itself.
  const bool empty = isVoid(element) || (element.children.length == 0 &&
                                         element.tag_namespace != GUMBO_NAMESPACE_HTML);
  appendStartTag(out, name, attributes, empty);
  if (empty) return std::nullopt;
  return Frame{&node, 0, "</" + name + ">"};
}

}  // namespace

// The explicit body tag keeps a fragment that begins with a style or link element from landing in
// the head.
ParsedHtml::ParsedHtml(std::string_view fragment) : text_("<!DOCTYPE html><body>") {
  text_ += fragment;
  GumboOptions options = kGumboDefaultOptions;
  // Nothing here reads Gumbo's errors, so none are recorded; malformed input still yields a tree.
  options.max_errors = 0;
  output_ = gumbo_parse_with_options(&options, text_.data(), text_.size());
  const GumboNode* html = output_->root;
  for (unsigned i = 0; i < html->v.element.children.length; ++i) {
    const auto* child = static_cast<const GumboNode*>(html->v.element.children.data[i]);
    if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == GUMBO_TAG_BODY) body_ = child;
  }
}

ParsedHtml::~ParsedHtml() {
  if (output_ != nullptr) gumbo_destroy_output(&kGumboDefaultOptions, output_);
}

// Clearing the source's output_ leaves one owner, so the tree is destroyed once. The source's
// body_ still points at the moved tree, so body() must not be used on it.
ParsedHtml::ParsedHtml(ParsedHtml&& other) noexcept
    : text_(std::move(other.text_)),
      output_(std::exchange(other.output_, nullptr)),
      body_(other.body_) {}

// The result ends after the head with the html element still open; the caller adds the body and
// the closing tag.
std::string documentStart(const std::string& title, const std::string& language,
                          const std::string& stylesheet) {
  const std::string lang = escapeXml(language);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
         "<html xmlns=\"http://www.w3.org/1999/xhtml\" "
         "xmlns:epub=\"http://www.idpf.org/2007/ops\" lang=\"" +
         lang + "\" xml:lang=\"" + lang + "\">\n<head>\n<meta charset=\"UTF-8\"/>\n<title>" +
         escapeXml(title) + "</title>\n<link rel=\"stylesheet\" type=\"text/css\" href=\"" +
         escapeXml(stylesheet) + "\"/>\n</head>\n";
}

// Expects plain text: "&amp;" would come out as "&amp;amp;". Text and values from Gumbo have their
// entities decoded already, so they fit.
std::string escapeXml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // As a signed char, a UTF-8 byte from 0x80 up would be negative and be dropped below as a
    // control character.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        // XML allows no control characters but tab and the line ends.
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
        out += static_cast<char>(c);
    }
  }
  return out;
}

// An attribute written without a value gives an empty view, not nullopt.
std::optional<std::string_view> attributeOf(const GumboElement& element, const char* name) {
  const GumboAttribute* attribute = gumbo_get_attribute(&element.attributes, name);
  if (attribute == nullptr) return std::nullopt;
  return std::string_view(attribute->value);
}

std::string tagName(const GumboElement& element) {
  if (element.tag != GUMBO_TAG_UNKNOWN) {
    // XML is case-sensitive, so SVG names get their mixed case back: "foreignobject" becomes
    // "foreignObject".
    if (element.tag_namespace == GUMBO_NAMESPACE_SVG) {
      GumboStringPiece original = element.original_tag;
      gumbo_tag_from_original_text(&original);
      if (const char* svg = gumbo_normalize_svg_tagname(&original)) return svg;
    }
    return gumbo_normalized_tagname(element.tag);
  }
  // An unknown tag has no normalized name, so it is cut from the source text: "<My-Tag a=1>" gives
  // "My-Tag", then "my-tag". A name XML does not allow, such as "a:b", becomes "span", which keeps
  // the content in the line.
  GumboStringPiece original = element.original_tag;
  gumbo_tag_from_original_text(&original);
  std::string name(original.data, original.length);
  if (element.tag_namespace == GUMBO_NAMESPACE_SVG) {
    if (const char* svg = gumbo_normalize_svg_tagname(&original)) return svg;
  }
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return isXmlName(name) ? name : "span";
}

// The explicit stack keeps deeply nested pages from exhausting the call stack. For "<p>a<br>b</p>"
// the p pushes a frame, br writes "<br/>" and pushes none, and the end tag follows once "b" is
// out. The parent must be an element or template; its own tags are not written.
std::string writeChildren(const GumboNode& parent, const ElementRule& rule) {
  std::string out;
  std::vector<Frame> stack{Frame{&parent, 0, ""}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    const GumboVector& children = top.node->v.element.children;
    if (top.next == children.length) {
      out += top.closing;
      stack.pop_back();
      continue;
    }
    // The index advances before the push below, which may move the frames and leave `top`
    // dangling.
    const auto* child = static_cast<const GumboNode*>(children.data[top.next++]);
    switch (child->type) {
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_WHITESPACE:
      case GUMBO_NODE_CDATA:
        out += escapeXml(child->v.text.text);
        break;
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE:
        if (std::optional<Frame> frame = openElement(out, *child, rule)) {
          stack.push_back(std::move(*frame));
        }
        break;
      default:
        break;
    }
  }
  return out;
}

// Appends to `ids` without clearing it, and includes the parent's own id. The last child is popped
// first, so ids do not come in document order, and repeated ones are kept.
void collectIds(const GumboNode& parent, std::vector<std::string>& ids) {
  std::vector<const GumboNode*> stack{&parent};
  while (!stack.empty()) {
    const GumboNode* node = stack.back();
    stack.pop_back();
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) continue;
    if (auto id = attributeOf(node->v.element, "id")) ids.emplace_back(*id);
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
      stack.push_back(static_cast<const GumboNode*>(children.data[i]));
    }
  }
}

}  // namespace quirel::epub
