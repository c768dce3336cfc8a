#include "page/value.h"

namespace quirel::page {

std::string plainText(const value& v) {
  switch (v.kind) {
    case valueKind::missing:
      return "";
    case valueKind::boolean:
      return v.truth ? "true" : "false";
    case valueKind::record:
    case valueKind::list: {
      // Data nests only as deep as the page record, so recursion is bounded.
      std::string s(1, v.kind == valueKind::record ? '{' : '[');
      for (std::size_t i = 0; i < v.members.size(); ++i) {
        if (i > 0) s += ' ';
        s += plainText(v.members[i]);
      }
      s += v.kind == valueKind::record ? '}' : ']';
      return s;
    }
    default:
      return std::string(v.text);
  }
}

}  // namespace quirel::page
