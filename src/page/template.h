#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "page/value.h"

// A small engine for the page templates: "{{define}}", "{{template}}",
// "{{if}}"/"{{else}}", "{{with}}", "{{range}}", field paths, "eq", "ne",
// "not", "and", "or", comments and trim markers. Values are escaped by where
// they stand in the HTML of the template (see html_context.h).
namespace quirel::page {

// One operand of a command: ".", "$", a field path from either, or a literal.
struct Operand {
  enum class Kind { dot, root, literal, boolean };
  Kind from = Kind::dot;
  std::vector<std::string> path;  // fields after "." or "$"
  std::string literal;
  bool truth = false;
};

// An operand alone, or a function ("eq", "ne", "not", "and", "or") applied
// to operands.
struct Command {
  std::string function;
  std::vector<Operand> args;
  std::string source;  // the command as written, for error messages
};

// Nodes live in their template's arena and refer to their children by index,
// so that neither copying nor destroying a deeply nested template recurses.
using NodeList = std::vector<std::size_t>;

struct TemplateNode {
  enum class Kind { text, print, ifBlock, withBlock, rangeBlock, call };
  Kind what = Kind::text;
  int line = 1;
  std::string text;  // text: the literal text; call: the template's name
  Command cmd;       // print, blocks; call: its data, if hasData
  bool hasData = false;
  NodeList body;
  NodeList otherwise;  // the else branch
};

struct NamedTemplate {
  std::string name;
  std::vector<TemplateNode> nodes;  // the arena
  NodeList body;
};

// A template is never changed once parsed: sets share them, so that a copy
// of the built-in set costs a few pointers, not a parse.
struct TemplateSet {
  std::map<std::string, std::shared_ptr<const NamedTemplate>, std::less<>> templates;
};

// Parses one template file into the set. Each define block adds or replaces
// the template of its name (a block of nothing but white space replaces no
// existing one). Errors read 'template "NAME" line N: ...', NAME being the
// define block's name or, outside any, the file's.
Status parseTemplates(TemplateSet& set, std::string_view fileName, std::string_view text);

// Executes the named template with data. Errors read
// 'template "NAME" line N: ...'; an unknown name "is undefined".
Result<std::string> executeTemplate(const TemplateSet& set, std::string_view name,
                                    const Value& data);

}  // namespace quirel::page
