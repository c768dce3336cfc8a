#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quirel::page {

// What a template sees: texts, trusted markup, records with named fields and
// lists. Texts are views; whoever builds a value keeps the bytes alive for as
// long as a template executes with it.
enum class ValueKind {
  missing,  // no data, e.g. an absent list or a template called without data
  text,     // plain text, escaped wherever it lands
  html,     // trusted HTML
  css,      // trusted CSS
  script,   // trusted JavaScript
  boolean,
  record,
  list,
};

struct Value {
  ValueKind kind = ValueKind::missing;
  std::string_view text;                // text, html, css, script
  bool truth = false;                   // boolean
  std::vector<std::string_view> names;  // record: field names, parallel to members
  std::vector<Value> members;           // record fields or list entries

  static Value ofText(std::string_view t, ValueKind k = ValueKind::text) {
    Value v;
    v.kind = k;
    v.text = t;
    return v;
  }
  static Value ofBool(bool b) {
    Value v;
    v.kind = ValueKind::boolean;
    v.truth = b;
    return v;
  }

  // The named field of a record, or nullptr.
  const Value* field(std::string_view name) const {
    if (kind != ValueKind::record) return nullptr;
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return &members[i];
    return nullptr;
  }

  void add(std::string_view name, Value v) {
    names.push_back(name);
    members.push_back(std::move(v));
  }

  bool isTextual() const {
    return kind == ValueKind::text || kind == ValueKind::html || kind == ValueKind::css ||
           kind == ValueKind::script;
  }

  // Truth as conditions see it: empty texts and lists and missing data are false.
  bool truthy() const {
    switch (kind) {
      case ValueKind::missing:
        return false;
      case ValueKind::boolean:
        return truth;
      case ValueKind::list:
        return !members.empty();
      case ValueKind::record:
        return true;
      default:
        return !text.empty();
    }
  }
};

// The plain text form of a value, as printed outside any markup context:
// records as "{a b}", lists as "[x y]", booleans as "true"/"false".
std::string plainText(const Value& v);

}  // namespace quirel::page
