/*
 * Turns template text with "{{...}}" actions into named node trees and stores them in a
 * TemplateSet. The parser alternates between plain text, gathered in a pending buffer, and
 * actions, which are split into tokens and then handled by their first word. Nodes sit in one flat
 * arena per define and name their children by index, while a stack of open blocks decides which
 * list receives the next node. Pending text must be flushed before that stack or the current
 * define changes, or it would land in the wrong list. The first error ends the parse, and the
 * caller's set changes only when the whole text parses.
 */
#include <algorithm>
#include <cctype>
#include "page/concat.h"

#include "page/template.h"

namespace quirel::page {
namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
// The cast matters: std::isalpha is undefined for negative values, which bytes above 127 become
// where char is signed.
bool isIdentStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}
bool isIdentChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// A name added here also needs a look at the argument counts in parseCommand, where anything but
// eq, ne and not falls under "at least one".
bool isFunction(std::string_view word) {
  return word == "eq" || word == "ne" || word == "not" || word == "and" || word == "or";
}

// The kind decides which field counts: words and strings use the text, operands use op. The words
// true and false arrive as operands, so they can stand wherever a value can.
struct Token {
  enum class Kind { word, operand, string };
  Kind what = Kind::word;
  std::string text;  // word or string contents
  Operand op;
  std::size_t at = 0;  // offset in the action's text
};

// Good for one run over one text. It keeps a reference to the set and views of the name and
// source, so all three must outlive it.
class Parser {
 public:
  Parser(TemplateSet& set, std::string_view fileName, std::string_view src)
      : set_(set), fileName_(fileName), src_(src) {}

  Status run() {
    while (pos_ < src_.size()) {
      std::size_t open = src_.find("{{", pos_);
      std::string_view text =
          src_.substr(pos_, open == std::string_view::npos ? open : open - pos_);
      // The trim asked for by the previous "-}}" applies to this stretch of text alone, even when
      // it is empty. Lines are still counted from the source, so newlines trimmed here do not
      // shift later error lines.
      if (trimNext_) {
        std::size_t k = 0;
        while (k < text.size() && isSpace(text[k])) ++k;
        text.remove_prefix(k);
        trimNext_ = false;
      }
      pending_ += text;
      advanceTo(open == std::string_view::npos ? src_.size() : open);
      if (open == std::string_view::npos) break;
      if (auto s = action(); !s) return s;
    }
    flushText();
    // Blocks are checked before the define because they are the inner ones: for an unclosed "if"
    // inside an unclosed define, the error names the "if".
    if (!stack_.empty()) {
      auto& top = stack_.back();
      return error(line_, concat("unexpected end of text: {{", top.keyword, "}} from line ",
                                 top.line, " is not closed"));
    }
    if (inDefine_)
      return error(line_, concat("unexpected end of text: {{define \"", defineName_,
                                 "\"}} from line ", defineLine_, " is not closed"));
    return {};
  }

 private:
  struct OpenBlock {
    // An index stays valid when the node vector grows, where a pointer would not. It needs no note
    // of its arena, since a define can start or finish only while no block is open.
    std::size_t node;  // index in the current arena
    bool inElse;
    bool chained;  // opened by "else if", closed by its parent's "end"
    std::string keyword;
    int line;
  };

  TemplateSet& set_;
  std::string_view fileName_;
  std::string_view src_;
  std::size_t pos_ = 0;
  int line_ = 1;
  // Text read but not yet made a node. Comments leave it alone, so the text on both sides of a
  // comment becomes one node, and a "{{-" can still cut white space from its end.
  std::string pending_;
  bool trimNext_ = false;
  NamedTemplate outside_;  // text and actions outside every define: checked, dropped
  bool inDefine_ = false;
  std::string defineName_;
  int defineLine_ = 0;
  NamedTemplate define_;
  std::vector<OpenBlock> stack_;

  // Inside a define the message names that template instead of the file, but the line still counts
  // from the start of the file.
  std::unexpected<Error> error(int line, std::string_view message) const {
    return fail(concat("template \"", inDefine_ ? std::string_view(defineName_) : fileName_,
                       "\" line ", line, ": ", message));
  }

  // Moves forward only and counts the newlines passed over. Code that adds to pos_ directly must
  // step over characters that cannot be newlines, such as the delimiters.
  void advanceTo(std::size_t to) {
    line_ += static_cast<int>(std::count(src_.begin() + pos_, src_.begin() + to, '\n'));
    pos_ = to;
  }

  NamedTemplate& current() { return inDefine_ ? define_ : outside_; }

  // Adds a node to the innermost open list; returns its index in the arena.
  std::size_t append(TemplateNode n) {
    auto& t = current();
    t.nodes.push_back(std::move(n));
    std::size_t index = t.nodes.size() - 1;
    if (stack_.empty()) {
      t.body.push_back(index);
    } else {
      // Take this reference only after the push_back above, which may move the nodes and would
      // leave an earlier reference dangling.
      auto& open = t.nodes[stack_.back().node];
      (stack_.back().inElse ? open.otherwise : open.body).push_back(index);
    }
    return index;
  }

  void flushText() {
    if (pending_.empty()) return;
    TemplateNode n;
    n.what = TemplateNode::Kind::text;
    n.text = std::move(pending_);
    pending_.clear();
    append(std::move(n));
  }

  // Parses one action starting at "{{".
  Status action() {
    int line = line_;
    pos_ += 2;
    // The dash trims only when white space follows it; otherwise it stays in the action and
    // lexToken rejects it.
    if (pos_ + 1 < src_.size() && src_[pos_] == '-' && isSpace(src_[pos_ + 1])) {
      while (!pending_.empty() && isSpace(pending_.back())) pending_.pop_back();
      ++pos_;
      while (pos_ < src_.size() && isSpace(src_[pos_])) advanceTo(pos_ + 1);
    }
    // A comment must come right after "{{" or after the trimming "{{- "; elsewhere the slash
    // reaches lexToken as an unexpected character.
    if (src_.substr(pos_).starts_with("/*")) return comment(line);

    std::vector<Token> tokens;
    std::size_t contentStart = pos_;
    std::size_t contentEnd = pos_;
    bool closed = false;
    while (pos_ < src_.size()) {
      bool sawSpace = false;
      while (pos_ < src_.size() && isSpace(src_[pos_])) {
        advanceTo(pos_ + 1);
        sawSpace = true;
      }
      // Set before each token and before the closing delimiter, so the source kept for the command
      // ends without trailing white space or the trim dash.
      contentEnd = pos_;
      if (pos_ == src_.size()) break;  // white space up to the end: unclosed
      std::string_view rest = src_.substr(pos_);
      if (rest.starts_with("}}")) {
        pos_ += 2;
        closed = true;
        break;
      }
      // The closing dash counts only after white space: "{{.A -}}" trims the text that follows,
      // while in "{{.A-}}" the dash is an unexpected character.
      if (sawSpace && rest.starts_with("-}}")) {
        pos_ += 3;
        trimNext_ = true;
        closed = true;
        break;
      }
      std::size_t at = pos_ - contentStart;
      auto t = lexToken(line);
      if (!t) return std::unexpected(t.error());
      t->at = at;
      tokens.push_back(std::move(*t));
    }
    if (!closed) return error(line, "unclosed action");
    std::string_view source = src_.substr(contentStart, contentEnd - contentStart);
    return handle(tokens, source, line);
  }

  Status comment(int line) {
    std::size_t end = src_.find("*/", pos_ + 2);
    if (end == std::string_view::npos) return error(line, "unclosed comment");
    advanceTo(end + 2);
    std::string_view rest = src_.substr(pos_);
    if (rest.starts_with("}}")) {
      pos_ += 2;
      return {};
    }
    std::size_t k = 0;
    while (k < rest.size() && isSpace(rest[k])) ++k;
    if (k > 0 && rest.substr(k).starts_with("-}}")) {
      advanceTo(pos_ + k + 3);
      trimNext_ = true;
      return {};
    }
    return error(line, "comment ends before closing delimiter");
  }

  // Expects pos_ on a character that is not white space and moves it just past the token. Errors
  // carry the line where the action opened, even when the token sits on a later one.
  Result<Token> lexToken(int line) {
    char c = src_[pos_];
    Token t;
    if (c == '"' || c == '`') {
      t.what = Token::Kind::string;
      std::size_t p = pos_ + 1;
      for (;; ++p) {
        // A double-quoted string must end on its own line, while one in backquotes may span lines
        // and keeps its backslashes as they are.
        if (p >= src_.size() || (c == '"' && src_[p] == '\n'))
          return error(line, "unterminated quoted string");
        char d = src_[p];
        if (d == c) break;
        // A backslash as the very last character is taken literally here, and the next round then
        // reports the string as unterminated.
        if (c == '"' && d == '\\' && p + 1 < src_.size()) {
          char e = src_[++p];
          switch (e) {
            case 'n':
              t.text += '\n';
              break;
            case 't':
              t.text += '\t';
              break;
            case 'r':
              t.text += '\r';
              break;
            case '\\':
            case '"':
            case '\'':
              t.text += e;
              break;
            default:
              return error(line, concat("unknown escape sequence \\", e));
          }
          continue;
        }
        t.text += d;
      }
      advanceTo(p + 1);
      return t;
    }
    if (c == '.' || c == '$') {
      t.what = Token::Kind::operand;
      t.op.from = c == '.' ? Operand::Kind::dot : Operand::Kind::root;
      std::size_t p = pos_ + 1;
      if (c == '$' && p < src_.size() && isIdentStart(src_[p]))
        return error(line, "variables other than $ are not supported");
      if (c == '.' && p < src_.size() && isIdentStart(src_[p]))
        --p;  // ".Name": the dot leads the field
      // Each round expects p on a dot and takes one field. For ".A.B" it starts at 0, takes "A",
      // moves to the dot at 2, takes "B" and stops at 4, which gives the path A, B. A lone "." or
      // "$" keeps an empty path and means the whole value.
      while (p + 1 < src_.size() && src_[p] == '.' && isIdentStart(src_[p + 1])) {
        std::size_t q = p + 1;
        while (q < src_.size() && isIdentChar(src_[q])) ++q;
        t.op.path.emplace_back(src_.substr(p + 1, q - p - 1));
        p = q;
      }
      advanceTo(p);
      return t;
    }
    if (isIdentStart(c)) {
      std::size_t p = pos_;
      while (p < src_.size() && isIdentChar(src_[p])) ++p;
      t.text = src_.substr(pos_, p - pos_);
      advanceTo(p);
      if (t.text == "true" || t.text == "false") {
        t.what = Token::Kind::operand;
        t.op.from = Operand::Kind::boolean;
        t.op.truth = t.text == "true";
      }
      return t;
    }
    return error(line, concat("unexpected \"", c, "\" in action"));
  }

  static bool isOperand(const Token& t) { return t.what != Token::Kind::word; }

  static Operand toOperand(const Token& t) {
    if (t.what == Token::Kind::string) {
      Operand op;
      op.from = Operand::Kind::literal;
      op.literal = t.text;
      return op;
    }
    return t.op;
  }

  // Reads the tokens from the given index to the end as one command: a function with its operands,
  // or a single operand. Functions do not nest, as a word among the arguments is an error.
  Result<Command> parseCommand(const std::vector<Token>& tokens, std::size_t from,
                               std::string_view source, int line) {
    Command cmd;
    if (from >= tokens.size()) return error(line, "missing value for command");
    // Token offsets count from the start of the action's text, so this drops the keyword: for "if
    // eq .A .B" the command token is at 3 and the source becomes "eq .A .B".
    cmd.source = source.substr(tokens[from].at);
    const Token& first = tokens[from];
    if (first.what == Token::Kind::word) {
      if (!isFunction(first.text))
        return error(line, concat("function \"", first.text, "\" not defined"));
      cmd.function = first.text;
      for (std::size_t i = from + 1; i < tokens.size(); ++i) {
        if (!isOperand(tokens[i]))
          return error(line, concat("unexpected \"", tokens[i].text, "\" in ", cmd.function));
        cmd.args.push_back(toOperand(tokens[i]));
      }
      std::size_t n = cmd.args.size();
      // eq and ne compare exactly two values, not takes one, and the remaining functions, and and
      // or, take one or more.
      bool ok = (cmd.function == "eq" || cmd.function == "ne") ? n == 2
                : cmd.function == "not"                        ? n == 1
                                                               : n >= 1;
      if (!ok) return error(line, concat("wrong number of args for ", cmd.function, ": got ", n));
      return cmd;
    }
    if (tokens.size() - from > 1) return error(line, "can't give argument to non-function");
    cmd.args.push_back(toOperand(first));
    return cmd;
  }

  Status handle(const std::vector<Token>& tokens, std::string_view source, int line) {
    if (tokens.empty()) return error(line, "missing value for command");
    const Token& first = tokens[0];
    // Left empty for strings and operands, so that an action printing the text "end" is not
    // mistaken for the keyword.
    std::string_view word = first.what == Token::Kind::word ? std::string_view(first.text) : "";

    if (word == "define") {
      if (inDefine_ || !stack_.empty())
        return error(line, "unexpected {{define}} inside a template");
      if (tokens.size() != 2 || tokens[1].what != Token::Kind::string)
        return error(line, "define needs one quoted name");
      // Flushed while inDefine_ is still false, so the text before the define goes to the outer
      // arena and not into the new template.
      flushText();
      inDefine_ = true;
      defineName_ = tokens[1].text;
      defineLine_ = line;
      define_ = NamedTemplate{defineName_, {}, {}};
      return {};
    }
    if (word == "end") {
      if (tokens.size() != 1) return error(line, "unexpected words after end");
      flushText();
      // One "end" closes a whole else-if chain. After "{{if .A}}{{else if .B}}" the stack holds
      // the first block and a chained one; the loop drops the chained one and the pop below takes
      // the first. That loop always stops, because a chained block is pushed only on top of its
      // parent.
      if (!stack_.empty()) {
        while (stack_.back().chained) stack_.pop_back();
        stack_.pop_back();
        return {};
      }
      if (!inDefine_) return error(line, "unexpected {{end}}");
      finishDefine();
      return {};
    }
    if (word == "else") {
      if (stack_.empty() || stack_.back().inElse) return error(line, "unexpected {{else}}");
      // The text read so far belongs to the first branch, so it must be flushed before inElse
      // sends new nodes to the other list.
      flushText();
      stack_.back().inElse = true;
      if (tokens.size() == 1) return {};
      if (tokens[1].what != Token::Kind::word ||
          (tokens[1].text != "if" && tokens[1].text != "with"))
        return error(line, "unexpected words after else");
      // The new block becomes a node in the else list of the block still on the stack, which is
      // why it is marked as chained.
      return openBlockNode(tokens[1].text, tokens, 2, source, line, true);
    }
    if (word == "if" || word == "with" || word == "range")
      return openBlockNode(word, tokens, 1, source, line, false);
    if (word == "template") {
      if (tokens.size() < 2 || tokens[1].what != Token::Kind::string)
        return error(line, "template needs a quoted name");
      TemplateNode n;
      n.what = TemplateNode::Kind::call;
      n.line = line;
      n.text = tokens[1].text;
      if (tokens.size() > 2) {
        auto cmd = parseCommand(tokens, 2, source, line);
        if (!cmd) return std::unexpected(cmd.error());
        n.cmd = std::move(*cmd);
        n.hasData = true;
      }
      flushText();
      append(std::move(n));
      return {};
    }
    // Whatever is no keyword prints a value; an unknown word fails in parseCommand as an undefined
    // function.
    auto cmd = parseCommand(tokens, 0, source, line);
    if (!cmd) return std::unexpected(cmd.error());
    TemplateNode n;
    n.what = TemplateNode::Kind::print;
    n.line = line;
    n.cmd = std::move(*cmd);
    flushText();
    append(std::move(n));
    return {};
  }

  Status openBlockNode(std::string_view keyword, const std::vector<Token>& tokens, std::size_t from,
                       std::string_view source, int line, bool chained) {
    auto cmd = parseCommand(tokens, from, source, line);
    if (!cmd) return std::unexpected(cmd.error());
    // Flushing comes before the append, so the text stands ahead of the block in the enclosing
    // list, and before the push, so it does not end up inside the block.
    flushText();
    TemplateNode n;
    n.what = keyword == "if"     ? TemplateNode::Kind::ifBlock
             : keyword == "with" ? TemplateNode::Kind::withBlock
                                 : TemplateNode::Kind::rangeBlock;
    n.line = line;
    n.cmd = std::move(*cmd);
    std::size_t index = append(std::move(n));
    stack_.push_back({index, false, chained, std::string(keyword), line});
    return {};
  }

  void finishDefine() {
    inDefine_ = false;
    // Also true for a define without any nodes, since all_of holds on an empty range.
    bool blank = std::all_of(define_.nodes.begin(), define_.nodes.end(), [](const TemplateNode& n) {
      return n.what == TemplateNode::Kind::text &&
             std::all_of(n.text.begin(), n.text.end(), isSpace);
    });
    // A blank define does not replace a template that exists, but it does create one whose name is
    // new. Any other define replaces the earlier template of its name.
    if (blank && set_.templates.contains(defineName_)) return;
    set_.templates[defineName_] = std::make_shared<const NamedTemplate>(std::move(define_));
    define_ = NamedTemplate{};
  }
};

}  // namespace

Status parseTemplates(TemplateSet& set, std::string_view fileName, std::string_view text) {
  // Parse into a copy so that a failing file leaves the set as it was.
  TemplateSet parsed = set;
  Parser p(parsed, fileName, text);
  if (auto s = p.run(); !s) return s;
  // Reached only after a full parse; the parser refers to the copy, so it must not be used after
  // this move.
  set = std::move(parsed);
  return {};
}

}  // namespace quirel::page
