/*
 * Scans the text once from front to back: a Scanner keeps the position and line number, while
 * readHcl decides from the next character whether a value or a block follows a key. The Scanner's
 * methods for strings, heredocs and brackets expect the cursor on the opening character and, on
 * success, leave it past what they took, so the order of calls matters. The first error ends the
 * reading and no values are returned.
 */
#include <cctype>
#include <charconv>

#include "settings/readers.h"

// The top-level attributes of an HCL file: `key = value` with a string,
// number or boolean value. Lists, objects and blocks are skipped over as
// nested values; only their kind is kept, so that a setting given one is
// reported rather than silently ignored.
namespace quirel::settings {

namespace {

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  // Moves the cursor: blanks, comments and line breaks before the next entry are gone once it
  // returns false.
  bool atEnd() {
    skipSpace(true);
    return pos_ >= text_.size();
  }

  // Skips blanks and comments; line breaks too when newlines is set.
  void skipSpace(bool newlines) {
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == '\n') {
        if (!newlines) return;
        ++line_;
        ++pos_;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++pos_;
      } else if (c == '#' || text_.substr(pos_).starts_with("//")) {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      } else if (text_.substr(pos_).starts_with("/*")) {
        size_t close = text_.find("*/", pos_ + 2);
        size_t stop = close == std::string_view::npos ? text_.size() : close + 2;
        for (; pos_ < stop; ++pos_) line_ += text_[pos_] == '\n';
      } else {
        return;
      }
    }
  }

  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

  // May return an empty string without moving, so a caller that needs a word must test for that.
  std::string word() {
    size_t start = pos_;
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') break;
      ++pos_;
    }
    return std::string(text_.substr(start, pos_ - start));
  }

  Result<std::string> quoted() {
    ++pos_;  // opening quote
    std::string out;
    while (pos_ < text_.size()) {
      char c = text_[pos_++];
      if (c == '"') return out;
      // A raw line break ends the string as an error; the line count is left alone, so the message
      // names the line the string began on.
      if (c == '\n') break;
      if (c == '\\' && pos_ < text_.size()) {
        char e = text_[pos_++];
        out += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
        continue;
      }
      out += c;
    }
    return fail(error("unterminated string"));
  }

  // <<MARK ... MARK, or <<-MARK with the closing mark indented.
  Result<std::string> heredoc() {
    if (text_.substr(pos_, 2) != "<<") return fail(error("malformed heredoc"));
    pos_ += 2;
    if (peek() == '-') ++pos_;
    std::string mark = word();
    if (mark.empty() || peek() != '\n') return fail(error("malformed heredoc"));
    ++pos_;
    ++line_;
    std::string out;
    while (pos_ < text_.size()) {
      size_t end = text_.find('\n', pos_);
      if (end == std::string_view::npos) end = text_.size();
      std::string_view line = text_.substr(pos_, end - pos_);
      pos_ = std::min(end + 1, text_.size());
      ++line_;
      std::string_view trimmed = line;
      while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t')) {
        trimmed.remove_prefix(1);
      }
      // Body lines keep their indentation, since only the copy compared with the mark is trimmed.
      if (trimmed == mark) return out;
      out += line;
      out += '\n';
    }
    return fail(error("heredoc without its closing " + mark));
  }

  // Skips a bracketed value, minding strings and comments inside.
  Status skipBracketed() {
    // A stack of the closing brackets still due: "{ a = [1] }" grows it to "}" and then "}]", and
    // shrinks it back to empty, which ends the loop.
    std::string closers;
    // The test comes last because the stack is empty until the opening bracket under the cursor
    // has been read.
    do {
      char c = peek();
      if (c == '\0') return fail(error("unclosed bracket"));
      if (c == '"') {
        auto skipped = quoted();
        if (!skipped) return std::unexpected(skipped.error());
        continue;
      }
      if (c == '[' || c == '{') {
        closers += c == '[' ? ']' : '}';
      } else if (c == ']' || c == '}') {
        if (closers.empty() || closers.back() != c) return fail(error("unbalanced brackets"));
        closers.pop_back();
      }
      ++pos_;
      // Skipping comments here keeps brackets inside them from being counted.
      skipSpace(true);
    } while (!closers.empty());
    return {};
  }

  std::string error(std::string_view what) const {
    return "line " + std::to_string(line_) + ": " + std::string(what);
  }

  void skip() { ++pos_; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
  int line_ = 1;
};

// Tries a whole number first and accepts it only if all the text is used: "60" becomes an integer,
// while "1.5" stops at the point and is read as a double. An integer too large for long long also
// goes on to the double. Null tells the caller that the text is not a number.
Value number(const std::string& s) {
  long long n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec == std::errc() && end == s.data() + s.size()) return Value::of(n);
  double d = 0;
  auto [dend, dec] = std::from_chars(s.data(), s.data() + s.size(), d);
  if (dec == std::errc() && dend == s.data() + s.size()) return Value::of(d);
  return Value::null();
}

}  // namespace

Result<Values> readHcl(std::string_view text) {
  Values values;
  Scanner in(text);
  while (!in.atEnd()) {
    std::string key;
    if (in.peek() == '"') {
      auto quotedKey = in.quoted();
      if (!quotedKey) return std::unexpected(quotedKey.error());
      key = *quotedKey;
    } else {
      key = in.word();
      if (key.empty()) return fail(in.error(std::string("unexpected \"") + in.peek() + "\""));
    }
    in.skipSpace(false);
    // Without "=" on the same line, the key can only open a block.
    if (in.peek() != '=') {
      // A block: optional labels, then a body in braces.
      while (in.peek() == '"' || std::isalnum(static_cast<unsigned char>(in.peek()))) {
        if (in.peek() == '"') {
          if (auto label = in.quoted(); !label) return std::unexpected(label.error());
        } else {
          in.word();
        }
        in.skipSpace(false);
      }
      if (in.peek() != '{') return fail(in.error("expected \"=\" or a block after " + key));
      if (auto skipped = in.skipBracketed(); !skipped) return std::unexpected(skipped.error());
      values[lowerKey(key)] = Value::other("a block");
      continue;
    }
    in.skip();
    // Line breaks are not skipped, so the value must begin on the line of the "=".
    in.skipSpace(false);
    Value value;
    char c = in.peek();
    if (c == '"') {
      auto s = in.quoted();
      if (!s) return std::unexpected(s.error());
      value = Value::of(std::move(*s));
    } else if (c == '<') {
      auto s = in.heredoc();
      if (!s) return std::unexpected(s.error());
      value = Value::of(std::move(*s));
    } else if (c == '[' || c == '{') {
      if (auto skipped = in.skipBracketed(); !skipped) return std::unexpected(skipped.error());
      value = Value::other(c == '[' ? "a list" : "an object");
    } else {
      std::string literal = in.word();
      if (literal == "true" || literal == "false") {
        value = Value::of(literal == "true");
      } else {
        value = number(literal);
        // The empty word left when no value follows the "=" also ends up here, reported as
        // "nothing".
        if (value.kind == Value::Kind::Null) {
          return fail(in.error("unsupported value for " + key + ": " +
                               (literal.empty() ? std::string("nothing") : literal)));
        }
      }
    }
    // A repeated key keeps its last value.
    values[lowerKey(key)] = std::move(value);
  }
  return values;
}

}  // namespace quirel::settings
