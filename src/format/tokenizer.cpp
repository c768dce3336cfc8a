/*
 * Cuts HTML text into tokens, one per call, with a cursor that keeps the position and, after some
 * start tags, the name of the element whose raw content comes next. nextToken looks for a '<', has
 * readMarkup decide what starts there, and hands out the text before it first. readMarkup leaves
 * finding the end of a tag to scanTag and that of a comment or declaration to endOf. Tokens are
 * views into the input, so nothing is copied and the spelling stays as written.
 */
#include "format/tokenizer.h"

#include <array>
#include <optional>

#include "common/ascii.h"

namespace quirel::format {
namespace {

constexpr auto npos = std::string_view::npos;

constexpr std::array<std::string_view, 10> kRawTextElements = {
    "script", "style",   "title",    "textarea", "xmp",
    "iframe", "noembed", "noframes", "noscript", "plaintext"};

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isRawTextElement(std::string_view name) {
  for (std::string_view candidate : kRawTextElements) {
    if (equalsIgnoringCase(name, candidate)) return true;
  }
  return false;
}

struct TagScan {
  std::size_t end = npos;  // one past the closing '>', npos when cut off
  std::size_t nameEnd = 0;
  bool selfClosing = false;
};

// Scans a tag whose name starts at `nameStart`. Quoted attribute values may
// hold '>', so the tag ends at the first '>' outside quotes.
TagScan scanTag(std::string_view in, std::size_t nameStart) {
  TagScan scan;
  const std::size_t n = in.size();
  std::size_t i = nameStart;
  while (i < n && !isSpace(in[i]) && in[i] != '/' && in[i] != '>') ++i;
  scan.nameEnd = i;
  while (i < n) {
    const char c = in[i];
    if (isSpace(c)) {
      ++i;
    } else if (c == '>') {
      scan.end = i + 1;
      return scan;
    } else if (c == '/') {
      // Only a '/' directly before '>' makes a tag self-closing; in "<br / >" the slash is skipped
      // and a start tag comes back.
      if (i + 1 < n && in[i + 1] == '>') {
        scan.selfClosing = true;
        scan.end = i + 2;
        return scan;
      }
      ++i;
    } else {
      ++i;  // the first character of a name may be anything, '=' included
      while (i < n && !isSpace(in[i]) && in[i] != '/' && in[i] != '>' && in[i] != '=') ++i;
      while (i < n && isSpace(in[i])) ++i;
      if (i < n && in[i] == '=') {
        ++i;
        while (i < n && isSpace(in[i])) ++i;
        // An unquoted value runs to white space or '>' and takes in any '/', so "<a href=x/>" is a
        // start tag and not a self-closing one.
        if (i < n && (in[i] == '"' || in[i] == '\'')) {
          const std::size_t close = in.find(in[i], i + 1);
          // With its quote never closed the tag has no end; `end` stays npos and readMarkup
          // reports the '<' as no markup.
          if (close == npos) return scan;
          i = close + 1;
        } else {
          while (i < n && !isSpace(in[i]) && in[i] != '>') ++i;
        }
      }
    }
  }
  return scan;
}

// The position just past the terminator, or the end of the input when it is missing, so an
// unclosed comment takes the rest.
std::size_t endOf(std::string_view in, std::size_t from, std::string_view terminator) {
  const std::size_t at = in.find(terminator, from);
  return at == npos ? in.size() : at + terminator.size();
}

enum class MarkupResult { Token, Dropped, NotMarkup };

// Reads the markup that starts with the '<' at `lt`. Tags cut off by the end
// of the input are not markup; comments and declarations run to the end.
MarkupResult readMarkup(std::string_view in, std::size_t lt, Token& token) {
  const std::size_t n = in.size();
  if (lt + 1 >= n) return MarkupResult::NotMarkup;
  const char next = in[lt + 1];
  if (isLetter(next)) {
    const TagScan scan = scanTag(in, lt + 1);
    if (scan.end == npos) return MarkupResult::NotMarkup;
    token.kind = scan.selfClosing ? TokenKind::SelfClosingTag : TokenKind::StartTag;
    token.raw = in.substr(lt, scan.end - lt);
    token.name = in.substr(lt + 1, scan.nameEnd - lt - 1);
    return MarkupResult::Token;
  }
  if (next == '/') {
    if (lt + 2 >= n) return MarkupResult::NotMarkup;
    if (in[lt + 2] == '>') {
      // nextToken moves on by the size of `raw`, so it must be set even for markup that gives no
      // token.
      token.raw = in.substr(lt, 3);
      return MarkupResult::Dropped;  // "</>" means nothing
    }
    if (isLetter(in[lt + 2])) {
      const TagScan scan = scanTag(in, lt + 2);
      if (scan.end == npos) return MarkupResult::NotMarkup;
      token.kind = TokenKind::EndTag;
      token.raw = in.substr(lt, scan.end - lt);
      token.name = in.substr(lt + 2, scan.nameEnd - lt - 2);
      return MarkupResult::Token;
    }
    token.kind = TokenKind::Comment;  // a bogus comment such as "</ x>"
    token.raw = in.substr(lt, endOf(in, lt, ">") - lt);
    token.name = {};
    return MarkupResult::Token;
  }
  if (next == '!') {
    token.name = {};
    if (in.substr(lt, 4) == "<!--") {
      token.kind = TokenKind::Comment;
      // "<!-->" and "<!--->" are whole (empty) comments.
      const std::string_view rest = in.substr(lt + 4);
      const std::size_t end = rest.starts_with(">")    ? lt + 5
                              : rest.starts_with("->") ? lt + 6
                                                       : endOf(in, lt + 4, "-->");
      token.raw = in.substr(lt, end - lt);
      return MarkupResult::Token;
    }
    // substr cuts the piece short near the end of the input, and `lt + 2` is at most `n` here, so
    // it cannot throw.
    token.kind = equalsIgnoringCase(in.substr(lt + 2, 7), "doctype") ? TokenKind::Doctype
                                                                     : TokenKind::Comment;
    token.raw = in.substr(lt, endOf(in, lt, ">") - lt);
    return MarkupResult::Token;
  }
  if (next == '?') {
    token.kind = TokenKind::Comment;
    token.raw = in.substr(lt, endOf(in, lt, ">") - lt);
    token.name = {};
    return MarkupResult::Token;
  }
  return MarkupResult::NotMarkup;
}

// The end of a raw-text element's content: the start of its end tag, or the
// end of the input.
std::size_t rawTextEnd(std::string_view in, std::size_t from, std::string_view element) {
  // No end tag closes this element; even "</plaintext>" is part of its text.
  if (equalsIgnoringCase(element, "plaintext")) return in.size();
  std::size_t i = from;
  while (true) {
    const std::size_t lt = in.find("</", i);
    if (lt == npos) return in.size();
    const std::size_t after = lt + 2 + element.size();
    // The name must end where the element's does: for "script", "</scripts>" fails because an 's'
    // stands at `after`. The size check comes first, so `in[after]` is read only inside the input.
    if (after <= in.size() && equalsIgnoringCase(in.substr(lt + 2, element.size()), element) &&
        (after == in.size() || isSpace(in[after]) || in[after] == '/' || in[after] == '>')) {
      return lt;
    }
    i = lt + 2;
  }
}

}  // namespace

bool nextToken(Tokenizer& tokenizer, Token& token) {
  const std::string_view in = tokenizer.input;
  std::size_t& pos = tokenizer.pos;

  if (!tokenizer.rawTextElement.empty()) {
    const std::size_t end = rawTextEnd(in, pos, tokenizer.rawTextElement);
    // Cleared before anything is returned, so the next call reads the end tag as markup. Empty
    // content, as in "<script></script>", gives no text token and falls through to the end tag at
    // once.
    tokenizer.rawTextElement = {};
    if (end > pos) {
      token = Token{TokenKind::Text, in.substr(pos, end - pos), {}};
      pos = end;
      return true;
    }
  }

  // `textStart` marks where pending text begins, `scanFrom` where to look for the next '<'. In "a
  // < b<i>" the '<' at 2 is no markup, so only `scanFrom` moves, to 3; the '<' at 5 then ends the
  // text "a < b".
  std::size_t textStart = pos;
  std::size_t scanFrom = pos;
  while (scanFrom < in.size()) {
    const std::size_t lt = in.find('<', scanFrom);
    if (lt == npos) break;
    Token markup;
    const MarkupResult result = readMarkup(in, lt, markup);
    if (result == MarkupResult::NotMarkup) {
      scanFrom = lt + 1;
      continue;
    }
    if (lt > textStart) {  // the text before it comes first; the markup is read again next time
      token = Token{TokenKind::Text, in.substr(textStart, lt - textStart), {}};
      pos = lt;
      return true;
    }
    pos = lt + markup.raw.size();
    if (result == MarkupResult::Dropped) {
      // Both move past the dropped "</>", or it would show up in the next text token.
      textStart = scanFrom = pos;
      continue;
    }
    token = markup;
    // A self-closing "<script/>" does not switch to raw text, so what follows it is read as
    // ordinary markup.
    if (token.kind == TokenKind::StartTag && isRawTextElement(token.name)) {
      tokenizer.rawTextElement = token.name;
    }
    return true;
  }
  // What remains holds no more markup and becomes one last text, a cut-off tag included.
  if (textStart >= in.size()) return false;
  token = Token{TokenKind::Text, in.substr(textStart), {}};
  pos = in.size();
  return true;
}

}  // namespace quirel::format
