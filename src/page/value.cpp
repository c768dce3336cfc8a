#include "page/value.h"

namespace quirel::page {

std::string plainText(const Value& v) {
  switch (v.kind) {
    case ValueKind::missing:
      return "";
    case ValueKind::boolean:
      return v.truth ? "true" : "false";
    case ValueKind::record:
    case ValueKind::list: {
      // Data nests only as deep as the page record, so recursion is bounded.
      std::string s(1, v.kind == ValueKind::record ? '{' : '[');
      for (std::size_t i = 0; i < v.members.size(); ++i) {
        if (i > 0) s += ' ';
        s += plainText(v.members[i]);
      }
      s += v.kind == ValueKind::record ? '}' : ']';
      return s;
    }
    default:
      return std::string(v.text);
  }
}

}  // namespace quirel::page
