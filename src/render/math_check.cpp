#include "render/math_check.h"

#include <algorithm>
#include <set>
#include <span>

#include "log/log.h"

namespace quirel::render {

namespace {

#include "math_commands.inc"

bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool listed(std::span<const std::string_view> sorted, std::string_view name) {
  return std::ranges::binary_search(sorted, name);
}

// Commands that give a name a meaning for the rest of the formula.
bool definesNext(std::string_view command) {
  static constexpr std::string_view kDefining[] = {"def",          "edef",       "gdef",
                                                   "let",          "newcommand", "providecommand",
                                                   "renewcommand", "xdef",       "futurelet"};
  return std::ranges::find(kDefining, command) != std::end(kDefining);
}

// Groups nested deeper than this are left to the engine.
constexpr int kDeepest = 200;

// How a group ended: at a closing brace, \end, \right, or the text's end.
enum class Close { Brace, End, Right, Eof };

// A recursive reading of the formula's structure, which stops at the first
// fault. It never decides what a command means, only whether it exists and
// how the text around it nests.
class Reader {
 public:
  explicit Reader(std::string_view tex) : tex_(tex) {}

  std::string fault() {
    const Close close = group();
    if (tooDeep_) return {};
    if (!fault_.empty()) return fault_;
    switch (close) {
      case Close::Brace:
        return "'}' closes no '{'";
      case Close::End:
        return "\\end{" + closedName_ + "} ends no \\begin";
      case Close::Right:
        return "\\right without \\left";
      case Close::Eof:
        return {};
    }
    return {};
  }

 private:
  std::string_view tex_;
  size_t at_ = 0;
  std::string fault_;
  std::string closedName_;  // the environment an \end named
  std::set<std::string, std::less<>> defined_;
  int depth_ = 0;
  bool tooDeep_ = false;  // past what is worth reading: no verdict

  bool failed(std::string message) {
    if (fault_.empty()) fault_ = std::move(message);
    return false;
  }

  void skipBlanks() {
    while (at_ < tex_.size()) {
      const char c = tex_[at_];
      if (c == '%') {
        while (at_ < tex_.size() && tex_[at_] != '\n') ++at_;
      } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        ++at_;
      } else {
        return;
      }
    }
  }

  // After a backslash: a word of letters, or one other character.
  std::string_view commandName() {
    const size_t start = at_;
    while (at_ < tex_.size() && isLetter(tex_[at_])) ++at_;
    if (at_ == start && at_ < tex_.size()) ++at_;
    return tex_.substr(start, at_ - start);
  }

  // The name in "{name}" after \begin or \end.
  std::string braced() {
    skipBlanks();
    if (at_ >= tex_.size() || tex_[at_] != '{') return {};
    const size_t close = tex_.find('}', at_);
    if (close == std::string_view::npos) return {};
    std::string name(tex_.substr(at_ + 1, close - at_ - 1));
    at_ = close + 1;
    return name;
  }

  bool knownCommand(std::string_view name) {
    if (name.size() == 1 && !isLetter(name[0])) return true;
    return listed(kMathCommands, name) || defined_.contains(name);
  }

  // A script's or command's argument: a group, a command or one character.
  bool argument(std::string_view after) {
    skipBlanks();
    if (at_ >= tex_.size()) return failed("nothing after '" + std::string(after) + "'");
    const char c = tex_[at_++];
    if (c == '{') return closedBy(group(), Close::Brace, "'{'");
    if (c == '\\') return command(commandName());
    if (c == '}') return failed("nothing after '" + std::string(after) + "'");
    return true;
  }

  bool closedBy(Close got, Close wanted, std::string_view opener) {
    if (!fault_.empty()) return false;
    if (got == wanted) return true;
    if (got == Close::Eof) return failed(std::string(opener) + " is never closed");
    if (got == Close::Brace) return failed("'}' closes no '{'");
    if (got == Close::Right) return failed("\\right without \\left");
    return failed("\\end{" + closedName_ + "} ends no \\begin");
  }

  bool environment() {
    const std::string name = braced();
    if (name.empty()) return failed("\\begin without an environment's name");
    if (!listed(kMathEnvironments, name))
      return failed("no environment is called \"" + name + "\"");
    if (!closedBy(group(), Close::End, "\\begin{" + name + "}")) return false;
    if (closedName_ != name) {
      return failed("\\begin{" + name + "} is ended by \\end{" + closedName_ + "}");
    }
    return true;
  }

  bool leftRight() {
    if (!argument("\\left")) return false;
    if (!closedBy(group(), Close::Right, "\\left")) return false;
    return argument("\\right");
  }

  bool command(std::string_view name) {
    if (name.empty()) return failed("a lone '\\' at the end");
    if (name == "begin") return environment();
    if (name == "left") return leftRight();
    if (name == "verb") {
      if (at_ >= tex_.size()) return failed("\\verb without its text");
      const size_t close = tex_.find(tex_[at_], at_ + 1);
      if (close == std::string_view::npos) return failed("\\verb's text is never closed");
      at_ = close + 1;
      return true;
    }
    if (!knownCommand(name)) return failed("unknown command \\" + std::string(name));
    if (definesNext(name)) {
      skipBlanks();
      const bool braced = at_ < tex_.size() && tex_[at_] == '{';
      if (braced) ++at_;
      if (at_ < tex_.size() && tex_[at_] == '\\') {
        ++at_;
        defined_.emplace(commandName());
      }
      skipBlanks();
      if (braced && at_ < tex_.size() && tex_[at_] == '}') ++at_;
    }
    return true;
  }

  // Reads up to the end of the group it is in and says how that ended.
  Close group() {
    if (++depth_ > kDeepest) {
      tooDeep_ = true;
      failed("nested too deep");
    }
    struct Leave {
      int& depth;
      ~Leave() { --depth; }
    } leave{depth_};
    bool superscript = false;
    bool subscript = false;
    while (fault_.empty()) {
      skipBlanks();
      if (at_ >= tex_.size()) return Close::Eof;
      const char c = tex_[at_++];
      if (c == '}') return Close::Brace;
      if (c == '^' || c == '_') {
        bool& taken = c == '^' ? superscript : subscript;
        if (taken) failed(c == '^' ? "two superscripts on one atom" : "two subscripts on one atom");
        taken = true;
        argument(std::string(1, c));
        continue;
      }
      if (c == '\\') {
        const std::string_view name = commandName();
        if (name == "end") {
          closedName_ = braced();
          return Close::End;
        }
        if (name == "right") return Close::Right;
        // Limits set where an operator's scripts go; they are no atom.
        if (name == "limits" || name == "nolimits" || name == "displaylimits") continue;
        command(name);
      } else if (c == '{') {
        closedBy(group(), Close::Brace, "'{'");
      }
      superscript = subscript = false;
    }
    return Close::Eof;
  }
};

}  // namespace

std::string formulaFault(std::string_view tex) {
  return Reader(tex).fault();
}

void checkFormulas(const markdown::Node& root, const std::string& documentPath) {
  markdown::walk(root, [&](const markdown::Node& node) {
    if (node.kind != markdown::NodeKind::Math) return markdown::WalkAction::Continue;
    const std::string fault = formulaFault(node.literal);
    if (!fault.empty()) {
      log::warn("formula does not parse",
                {{"file", documentPath}, {"line", node.start}, {"reason", fault}});
    }
    return markdown::WalkAction::Continue;
  });
}

}  // namespace quirel::render
