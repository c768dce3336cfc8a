#include <memory>
#include <vector>
#include "page/concat.h"

#include "page/html_context.h"
#include "page/template.h"

namespace quirel::page {
namespace {

// Template calls may nest this deep, which stops a template that calls itself.
constexpr std::size_t maxCallDepth = 1000;

using SharedValue = std::shared_ptr<const Value>;

std::string describe(const Operand& op) {
  std::string s = op.from == Operand::Kind::root ? "$" : "";
  if (op.path.empty()) return op.from == Operand::Kind::root ? s : ".";
  for (const auto& f : op.path) s += "." + f;
  return s;
}

struct Evaluator {
  const Value& dot;
  const Value& root;
  std::string_view templateName;
  int line;

  std::unexpected<Error> error(std::string_view message) const {
    return fail(concat("template \"", templateName, "\" line ", line, ": ", message));
  }

  Result<Value> operandValue(const Operand& op) const {
    switch (op.from) {
      case Operand::Kind::literal:
        return Value::ofText(op.literal);
      case Operand::Kind::boolean:
        return Value::ofBool(op.truth);
      default:
        break;
    }
    const Value* v = op.from == Operand::Kind::dot ? &dot : &root;
    std::string walked = op.from == Operand::Kind::dot ? "" : "$";
    for (const auto& name : op.path) {
      const Value* next = v->field(name);
      if (next == nullptr)
        return error(concat("can't evaluate field ", name, " in ",
                            walked.empty() ? std::string(".") : walked));
      walked += "." + name;
      v = next;
    }
    return *v;
  }

  Result<Value> run(const Command& cmd) const {
    if (cmd.function.empty()) return operandValue(cmd.args[0]);
    std::vector<Value> args;
    for (const auto& op : cmd.args) {
      auto v = operandValue(op);
      if (!v) return v;
      args.push_back(std::move(*v));
    }
    if (cmd.function == "not") return Value::ofBool(!args[0].truthy());
    if (cmd.function == "and" || cmd.function == "or") {
      // Like the dialect's and/or: the first deciding operand, else the last.
      bool wanted = cmd.function == "or";
      for (auto& a : args)
        if (a.truthy() == wanted) return a;
      return args.back();
    }
    const Value& a = args[0];
    const Value& b = args[1];
    bool equal;
    if (a.isTextual() && b.isTextual())
      equal = a.text == b.text;
    else if (a.kind == ValueKind::boolean && b.kind == ValueKind::boolean)
      equal = a.truth == b.truth;
    else if (a.kind == ValueKind::missing && b.kind == ValueKind::missing)
      equal = true;
    else
      return error(concat("incompatible types for comparison in ", cmd.function, " ",
                          describe(cmd.args[0]), " ", describe(cmd.args[1])));
    return Value::ofBool(cmd.function == "eq" ? equal : !equal);
  }
};

// One list of nodes being executed; a range frame repeats its body per entry.
struct Frame {
  const NamedTemplate* tmpl;
  const NodeList* nodes;
  std::size_t next = 0;
  SharedValue dot;
  SharedValue root;
  std::size_t depth;  // template calls below the top
  SharedValue items;  // range: the list
  std::size_t item = 0;
};

// The bytes of every text in the data: a page's parts run to megabytes, and
// sizing the output for them up front spares copying it at every doubling.
std::size_t textBytes(const Value& data) {
  std::size_t total = 0;
  std::vector<const Value*> pending{&data};
  while (!pending.empty()) {
    const Value* v = pending.back();
    pending.pop_back();
    total += v->text.size();
    for (const auto& member : v->members) pending.push_back(&member);
  }
  return total;
}

// The frame of an if or with block: its body when the value is true, else
// the other branch; a with block's body sees the value as dot.
Frame conditionalFrame(const Frame& top, const TemplateNode& node, Value v) {
  Frame inner = top;
  inner.next = 0;
  inner.items.reset();
  if (v.truthy()) {
    inner.nodes = &node.body;
    if (node.what == TemplateNode::Kind::withBlock)
      inner.dot = std::make_shared<const Value>(std::move(v));
  } else {
    inner.nodes = &node.otherwise;
  }
  return inner;
}

// The frame of a range block, at the list's first entry; an empty list runs
// the other branch.
Frame rangeFrame(const Frame& top, const TemplateNode& node, Value v) {
  Frame inner = top;
  inner.next = 0;
  inner.items.reset();
  if (v.members.empty()) {
    inner.nodes = &node.otherwise;
  } else {
    auto list = std::make_shared<const Value>(std::move(v));
    inner.nodes = &node.body;
    inner.items = list;
    inner.item = 0;
    inner.dot = std::make_shared<const Value>(list->members[0]);
  }
  return inner;
}

// Moves a range frame whose body has run on to the list's next entry; false
// when there is none.
bool nextItem(Frame& frame) {
  if (frame.items == nullptr || frame.item + 1 >= frame.items->members.size()) return false;
  ++frame.item;
  frame.next = 0;
  frame.dot = std::make_shared<const Value>(frame.items->members[frame.item]);
  return true;
}

// The frame of a called template, whose dot and root are the argument.
Result<Frame> callFrame(const TemplateSet& set, const Frame& top, const TemplateNode& node,
                        const Evaluator& eval) {
  auto called = set.templates.find(node.text);
  if (called == set.templates.end()) return eval.error(concat("\"", node.text, "\" is undefined"));
  if (top.depth + 1 > maxCallDepth)
    return eval.error(concat("exceeded maximum template depth (", maxCallDepth, ")"));
  SharedValue arg = std::make_shared<const Value>();
  if (node.hasData) {
    auto v = eval.run(node.cmd);
    if (!v) return std::unexpected(v.error());
    arg = std::make_shared<const Value>(std::move(*v));
  }
  return Frame{called->second.get(), &called->second->body, 0, arg, arg, top.depth + 1, nullptr, 0};
}

}  // namespace

Result<std::string> executeTemplate(const TemplateSet& set, std::string_view name,
                                    const Value& data) {
  auto found = set.templates.find(name);
  if (found == set.templates.end()) return fail(concat("template \"", name, "\" is undefined"));

  std::string out;
  out.reserve(textBytes(data) + 16 * 1024);
  HtmlContext context;
  auto root = std::make_shared<const Value>(data);
  std::vector<Frame> stack;
  stack.push_back({found->second.get(), &found->second->body, 0, root, root, 0, nullptr, 0});

  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.nodes->size()) {
      if (!nextItem(top)) stack.pop_back();
      continue;
    }
    const TemplateNode& node = top.tmpl->nodes[(*top.nodes)[top.next++]];
    Evaluator eval{*top.dot, *top.root, top.tmpl->name, node.line};
    switch (node.what) {
      case TemplateNode::Kind::text:
        writeTemplateText(context, node.text, out);
        break;
      case TemplateNode::Kind::print: {
        auto v = eval.run(node.cmd);
        if (!v) return std::unexpected(v.error());
        writeValue(context, *v, out);
        break;
      }
      case TemplateNode::Kind::ifBlock:
      case TemplateNode::Kind::withBlock: {
        auto v = eval.run(node.cmd);
        if (!v) return std::unexpected(v.error());
        stack.push_back(conditionalFrame(top, node, std::move(*v)));
        break;
      }
      case TemplateNode::Kind::rangeBlock: {
        auto v = eval.run(node.cmd);
        if (!v) return std::unexpected(v.error());
        if (v->kind != ValueKind::list && v->kind != ValueKind::missing)
          return eval.error(concat("range can't iterate over ", node.cmd.source));
        stack.push_back(rangeFrame(top, node, std::move(*v)));
        break;
      }
      case TemplateNode::Kind::call: {
        auto inner = callFrame(set, top, node, eval);
        if (!inner) return std::unexpected(inner.error());
        stack.push_back(std::move(*inner));
        break;
      }
    }
  }
  return out;
}

}  // namespace quirel::page
